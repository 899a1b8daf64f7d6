// Port options: everything on the command line that begins with "--".
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend/headless.h"
#include "platform/frontend/sdl_window.h"
#include "platform/machine/machine.h"
#include "platform/sound/opl_emulator.h"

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
  std::vector<std::string> program_args;  // argument 0 and the launch arguments
};

struct ParsedOptions {
  std::optional<PortOptions> options;  // nothing: exit with `status`
  int status = 0;
};

// Prints --help or a one-line error itself.
ParsedOptions parse_port_options(int argc, char** argv, const char* program, const char* usage);

}  // namespace vpc
