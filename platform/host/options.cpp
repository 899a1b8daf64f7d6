/*
 * Splits the command line between the host and the program it runs: words that begin with "--" are
 * parsed with CLI11, and the rest pass in order into program_args. Some parsed values land
 * straight in PortOptions, others in local strings that are turned into enums once parsing has
 * succeeded. The caller gets either filled options or an exit status, 0 after help and 2 after a
 * bad option.
 */
#include "platform/host/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <iostream>

namespace vpc {

ParsedOptions parse_port_options(int argc, char** argv, const char* program, const char* usage) {
  PortOptions o;
  o.program_args.push_back(argc > 0 ? argv[0] : program);
  std::vector<std::string> port_args;
  for (int i = 1; i < argc; ++i) {
    // Each word is judged by itself, so a value must be joined with "=": "--scale=2" works, while
    // "--scale 2" sends "2" to the program and leaves --scale without its value. A single-dash
    // word such as "-h" also goes to the program.
    if (std::strncmp(argv[i], "--", 2) == 0) {
      port_args.emplace_back(argv[i]);
    } else {
      o.program_args.emplace_back(argv[i]);
    }
  }

  CLI::App app(std::string(program) + " on the virtual PC.\n\nLaunch arguments: " + usage, program);
  // clock starts empty so that a missing --clock can be told from a chosen one; host_main then
  // picks by the video choice.
  std::string video = "window", clock, scaling = "smooth";
  app.add_option("--video", video, "window or headless")->check(CLI::IsMember({"window", "headless"}));
  app.add_option("--clock", clock, "real (wall clock) or virtual (as fast as possible, deterministic); "
                                   "default: real in a window, virtual headless")
      ->check(CLI::IsMember({"real", "virtual"}));
  app.add_option("--frames", o.headless.frames_dir, "headless: write frames as PNG files into DIR");
  app.add_option("--frame-every", o.headless.frame_every,
                 "headless: write every Nth frame (default 0: each frame that changed)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--hash-log", o.headless.hash_log, "headless: log one hash per displayed frame to FILE");
  app.add_option("--keys", o.keys,
                 "headless: key script, e.g. \"2 tap esc\" or @FILE (entries: SECONDS tap|press|release KEY, "
                 "SECONDS hold KEY SECONDS, SECONDS quit)");
  app.add_option("--time-limit", o.time_limit, "end the run after SECONDS of machine time (headless default 900)")
      ->check(CLI::PositiveNumber);
  app.add_option("--scale", o.window.scale, "window: initial size, 320x240 times N")->check(CLI::Range(1, 16));
  app.add_option("--scaling", scaling, "window: smooth (fill the window at 4:3) or integer (whole multiples)")
      ->check(CLI::IsMember({"smooth", "integer"}));
  app.add_flag("--fullscreen", o.window.fullscreen, "window: start full screen (Alt+Enter toggles)");
  app.add_option("--data", o.data_dir, "run in DIR, where the data files are (default: the current directory)");
  std::string opl = "nuked";
  app.add_option("--opl", opl, "the AdLib card's chip: nuked (exact), mame, woody, ken (AdPlug's emulators), "
                               "or none (no card: music falls back to the PC speaker)")
      ->check(CLI::IsMember({"nuked", "mame", "woody", "ken", "none"}));
  app.add_option("--audio", o.audio, "sdl (the sound device; real clock), wav:FILE, or none "
                                     "(default: sdl in a window on the real clock, else none)");

  try {
    // CLI11's vector overload of parse expects the arguments last first, because it takes them
    // from the back.
    std::vector<std::string> reversed(port_args.rbegin(), port_args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so this handler has to stand first, or asking for help
    // would end as an error.
    std::cout << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s (try --help)\n", program, e.what());
    return {std::nullopt, 2};
  }
  o.video = video == "headless" ? VideoChoice::headless : VideoChoice::window;
  if (clock == "real") o.clock = ClockMode::real;
  if (clock == "virtual") o.clock = ClockMode::virtual_time;
  // The --opl check keeps other names out. A name added to that list must be known to
  // opl_kind_from_name too, or this would dereference an empty optional.
  o.opl = *opl_kind_from_name(opl);
  // More than four characters means that a file name follows the prefix: "wav:a" passes, a bare
  // "wav:" is refused below.
  const bool wav = o.audio.rfind("wav:", 0) == 0 && o.audio.size() > 4;
  if (!o.audio.empty() && o.audio != "sdl" && o.audio != "none" && !wav) {
    std::fprintf(stderr, "%s: --audio takes sdl, wav:FILE or none (try --help)\n", program);
    return {std::nullopt, 2};
  }
  o.window.scaling = scaling == "integer" ? Scaling::integer : Scaling::smooth;
  o.window.title = program;
  return {std::move(o), 0};
}

}  // namespace vpc
