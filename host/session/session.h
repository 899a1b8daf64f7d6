// The one start-up of every host: options and configuration, the outputs
// checked, the key script read, the machine assembled with its screen, its
// sound and its files, the program run on it, and every output finished
// however the run ends. What differs between the native programs and the
// browser page is a `HostFaces` of each; the rest is here, once.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/audio_output.h"
#include "host/session/options.h"
#include "host/video/frontend.h"

namespace vpc {

class KeyFeed;
class Machine;

struct ProgramInfo {
  const char* name;                     // "intro"
  int (*entry)(int argc, char** argv);  // the DOS program's main, launch arguments only
  void (*on_quit)();                    // ends the program after a quit request
  const char* usage;                    // the launch arguments, for --help
  int launch_count;                     // how many launch arguments it runs with
  const char* files;                    // the data files it reads, for --help
  const char* kept;                     // every file of the data folder no output may write over
  // Sets the program's texts to the edition of `language` ("ko", the
  // original, or "en") before the run, and gives that edition's lines
  // beside the original's: how captions in the original read what is drawn.
  std::vector<EditionLine> (*use_edition)(const std::string& language);
  double plays_for;                     // seconds of machine time it runs by itself; 0: until a key ends it
};

// Thrown by a host's replace_program that cannot replace the process (the
// page): the run ends there as if the program had been replaced.
struct ProgramReplaced {};

// What a host gives a session of its own.
class HostFaces {
 public:
  virtual ~HostFaces() = default;
  // The clock when the options do not say.
  virtual ClockMode default_clock(const PortOptions& o) const = 0;
  // Whether the sound goes to the host's device when the options do not say.
  virtual bool sound_device_by_default(const PortOptions& o, ClockMode clock) const = 0;
  // The screen the user watches, beside the files (nothing: files only).
  virtual std::unique_ptr<Frontend> screen(Machine& machine, KeyFeed& keys, const PortOptions& o) = 0;
  // The host's sound device (`--audio=sdl`); nothing when there is none.
  virtual std::unique_ptr<AudioOutput> sound_device(Machine& machine) = 0;
  // DOS's program start: runs `path` in this program's place. Returns
  // only when it could not, the run failed (machine.fail) with the line
  // that says why.
  virtual void replace_program(Machine& machine, const std::string& path, const std::vector<std::string>& args) = 0;
  // Just before the program's entry runs, in its data folder.
  virtual void before_run(Machine&) {}
  // The program ended, failed, before it set a video mode: what to say of
  // the folder its data files were looked for in.
  virtual std::optional<std::string> missing_data_note() const { return std::nullopt; }
  // After the program's end, with every output finished.
  virtual void after_run(Machine&, std::uint64_t /*frames_written*/) {}
};

// A headless run ends after this much machine time unless --time-limit says.
constexpr double kHeadlessTimeLimit = 900;

// The program's whole run; returns the process's exit status.
int run_session(int argc, char** argv, const ProgramInfo& program, HostFaces& faces);

}  // namespace vpc
