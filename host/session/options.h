// Port options: what the user asks of the virtual PC and its host, from
// the command line and the configuration file, in groups. Each group has
// its own add_options, so an option is added in one place: its struct
// field, and one line there. The launch arguments are the rest of the
// command line, handed to the program as they stand.
#pragma once
#include <any>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/sinks/captions/caption_options.h"
#include "host/util/problem.h"
#include "host/video/sdl_window.h"
#include "pc/machine.h"
#include "pc/sound/opl_emulator.h"

namespace CLI {
class App;
}

namespace vpc {

enum class VideoChoice { window, headless };

// The options of the run's outputs: each kind of output keeps its own
// struct here (host/session/outputs), so a new output adds nothing to
// these groups.
class OutputChoices {
 public:
  template <class T>
  T& get() {
    std::any& slot = slots_[key<T>()];
    if (!slot.has_value()) slot = T{};
    return std::any_cast<T&>(slot);
  }
  // An output's options as they stand (its defaults when none was given).
  template <class T>
  const T& get() const {
    static const T kDefaults{};
    const auto it = slots_.find(key<T>());
    return it == slots_.end() ? kDefaults : std::any_cast<const T&>(it->second);
  }

 private:
  // Each type's slot is found by an address of its own, not by typeid:
  // MinGW's GCC orders the type_info of a type in an unnamed namespace
  // against a named one inconsistently (by address, or by name), so a map
  // keyed on std::type_index lost an output's options there.
  template <class T>
  static const void* key() {
    static const char k = 0;
    return &k;
  }
  std::map<const void*, std::any> slots_;
};

// The screen: a window (and how it looks) or none.
struct VideoOptions {
  VideoChoice video = VideoChoice::window;
  WindowOptions window;
};

// The sound card and where the mixed sound goes.
struct SoundOptions {
  OplKind opl = OplKind::nuked;
  std::string audio;                   // "sdl", "wav:FILE", "none"; empty: by the frontend
  int volume = 100;                    // master volume, percent
  int music_volume = 100;              // the FM music, percent
  int effects_volume = 100;            // the PC speaker, percent
  int audio_rate = 48000;              // of a WAV file; 49716, the chip's own, keeps it unresampled
};

struct KeyOptions {
  std::string script;                  // a key script, or @FILE
  bool exact = false;                  // releases as the host sends them, however short the press
  std::optional<double> quits_at;      // seconds: the script's quit, once it is read
};

// What starts in place of the game or the demo: a command whose words
// {program}, {dir} and {args} stand for the program's path, the data
// folder and the launch arguments. Empty: the program itself.
struct ChainOptions {
  std::string command;
};

// A line of a program's texts as its renderers take it (Johab; English is
// plain ASCII), beside the original's line in the same slot.
struct EditionLine {
  std::string drawn;
  std::string original;
};

// The edition of the programs' texts: "ko", the Korean original, or "en",
// our English one drawn in the same places.
struct EditionOptions {
  std::string language = "ko";
  std::vector<EditionLine> lines;  // the program's, set by the session before the outputs are made
};

// The run itself: where, on which clock, for how long.
struct RunOptions {
  std::optional<ClockMode> clock;      // default: real in a window, virtual headless
  std::optional<double> time_limit;    // seconds of machine time
  std::string data_dir;
  std::string config_file;             // the configuration file the settings were read from; empty: none
};

struct PortOptions {
  VideoOptions video;
  SoundOptions sound;
  OutputChoices outputs;               // the files of one run, each kind's own
  KeyOptions keys;
  EditionOptions edition;              // the language the programs draw their texts in
  CaptionOptions captions;             // the texts the programs show, as captions
  ChainOptions chain;
  RunOptions run;
  std::vector<std::string> program_args;  // argument 0 and the launch arguments
};

// Each group's options on `app`, stored into the group's struct. A
// lasting setting may stand in the configuration file and is written by
// --write-config; an output of one run is for the command line only.
void add_options(CLI::App& app, VideoOptions& o);
void add_options(CLI::App& app, SoundOptions& o);
void add_options(CLI::App& app, KeyOptions& o);
void add_options(CLI::App& app, ChainOptions& o);
void add_options(CLI::App& app, RunOptions& o);
void add_options(CLI::App& app, EditionOptions& o);
void add_options(CLI::App& app, CaptionOptions& o);

// A file or folder the user named for one run's outputs.
struct OutputPath {
  const char* option;  // "--frames"
  std::string path;
  bool folder;
  bool seeks = false;  // goes back to bring a header up to date: a pipe cannot take it
  const char* value_prefix = "";  // before the path in the option's value: "wav:"
};
// The run's outputs the user asked for, every kind's (host/session/outputs).
std::vector<OutputPath> run_outputs(const PortOptions& o);

struct ParsedOptions {
  std::optional<PortOptions> options;  // nothing: exit with `status`
  int status = 0;
};

// Everything the host needs to know about the program it runs.
struct OptionContext {
  const char* program;   // "intro"
  const char* usage;     // the launch arguments, for --help
  std::string version;   // for --version
  int launch_count = 1;  // how many launch arguments the program runs with
  const char* files = "";  // the data files it reads, for --help
  const char* kept = "";   // every file of the data folder no output may write over
};

// Parses the command line and, for a run with the launch arguments, the
// configuration file. Prints --help, --version, the settings file of
// --write-config, or a one-line error itself; relative paths come back
// resolved against the current folder. A start with the wrong number of
// launch arguments comes back with nothing and status 0, the file unread.
ParsedOptions parse_port_options(int argc, char** argv, const OptionContext& context);

// Where the configuration file is looked for when --config does not say.
std::string default_config_path();

}  // namespace vpc
