// Port options: what the user asks of the virtual PC and its host, from
// the command line and the configuration file. The launch arguments are
// the rest of the command line, handed to the program as they stand.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/sinks/headless.h"
#include "host/video/sdl_window.h"
#include "pc/machine.h"
#include "host/sinks/video_recorder.h"
#include "pc/sound/opl_emulator.h"

namespace vpc {

enum class VideoChoice { window, headless };

struct PortOptions {
  VideoChoice video = VideoChoice::window;
  std::optional<ClockMode> clock;      // default: real in a window, virtual headless
  HeadlessOptions headless;
  WindowOptions window;
  std::string keys;                    // a key script, or @FILE
  std::optional<double> time_limit;    // seconds of machine time
  std::string data_dir;
  OplKind opl = OplKind::nuked;
  std::string audio;                   // "sdl", "wav:FILE", "none"; empty: by the frontend
  int volume = 100;                    // master volume, percent
  int music_volume = 100;              // the FM music, percent
  int effects_volume = 100;            // the PC speaker, percent
  int audio_rate = 48000;              // of a WAV file; 49716, the chip's own, keeps it unresampled
  RecordOptions record;                // a video of the run
  std::string opl_log;                 // the FM card's register writes as a VGM file
  bool exact_keys = false;             // releases as the host sends them, however short the press
  std::vector<std::string> program_args;  // argument 0 and the launch arguments
};

struct ParsedOptions {
  std::optional<PortOptions> options;  // nothing: exit with `status`
  int status = 0;
};

// Everything the host needs to know about the program it runs.
struct OptionContext {
  const char* program;   // "intro"
  const char* usage;     // the launch arguments, for --help
  std::string version;   // for --version
};

// Parses the command line and the configuration file. Prints --help,
// --version, the settings file of --write-config, or a one-line error
// itself; relative paths come back resolved against the current folder.
ParsedOptions parse_port_options(int argc, char** argv, const OptionContext& context);

// Where the configuration file is looked for when --config does not say.
std::string default_config_path();

}  // namespace vpc
