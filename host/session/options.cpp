#include "host/session/options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "host/util/paths.h"

namespace vpc {

namespace {

constexpr double kMaxSeconds = 1e6;  // about eleven and a half days of machine time

const char* kWindowKeys =
    "In the window:\n"
    "  Alt+Enter           full screen on or off\n"
    "  F12                 screenshot (Shift+F12: also the window as shown)\n"
    "  Pause or Alt+P      pause or go on\n"
    "  Alt+minus, Alt+plus master volume down or up\n"
    "  Alt+M               sound off or on\n"
    "\n"
    "Exit status: 0 the run ended normally, 1 a data file or an output failed,\n"
    "2 the command line or the configuration file is wrong.";

// Validators whose messages name what the option takes.
// Validators keep quiet in --help: each option's type name says what it takes.
CLI::Validator one_of(std::vector<std::string> names, bool may_be_empty = false) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return CLI::Validator(
      [names, list, may_be_empty](std::string& s) -> std::string {
        if (may_be_empty && s.empty()) return {};
        for (const std::string& n : names) {
          if (s == n) return {};
        }
        return "must be " + list + ", not '" + s + "'";
      },
      "");
}

bool plain_decimal(const std::string& s, bool fraction) {
  if (s.empty()) return false;
  std::size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || (fraction && (c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')))) {
      return false;
    }
  }
  return true;
}

CLI::Validator whole_number(long lo, long hi) {
  const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
  return CLI::Validator(
      [lo, hi, range](std::string& s) -> std::string {
        char* end = nullptr;
        errno = 0;
        const long v = plain_decimal(s, false) ? std::strtol(s.c_str(), &end, 10) : 0;
        if (!end || *end || errno || v < lo || v > hi) return "must be a whole number from " + range + ", not '" + s + "'";
        return {};
      },
      "");
}

// Seconds: a finite decimal number above 0; empty means "not set".
CLI::Validator seconds() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        if (s.empty()) return {};
        char* end = nullptr;
        const double v = plain_decimal(s, true) ? std::strtod(s.c_str(), &end) : NAN;
        if (!end || *end || !std::isfinite(v) || v <= 0 || v > kMaxSeconds) {
          return "must be a number of seconds above 0 and at most 1000000, not '" + s + "'";
        }
        return {};
      },
      "");
}

CLI::Validator audio_choice() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        if (s.empty() || s == "sdl" || s == "none" || (s.rfind("wav:", 0) == 0 && s.size() > 4)) return {};
        return "must be sdl, wav:FILE or none, not '" + s + "'";
      },
      "");
}

// WxH, even numbers a recording can have.
CLI::Validator picture_size() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        int w = 0, h = 0;
        char end = 0;
        if (s == "native") return {};
        if (std::sscanf(s.c_str(), "%dx%d%c", &w, &h, &end) != 2 || !VideoRecorder::size_fits(w, h)) {
          return "must be native or WxH, even, from 320x200 to " + std::to_string(VideoRecorder::kMaxWidth) + "x" +
                 std::to_string(VideoRecorder::kMaxHeight) + ", not '" + s + "'";
        }
        return {};
      },
      "");
}

// CLI11's own words for an error, made into one plain line.
std::string plain_error(const CLI::ParseError& e) {
  std::string what = e.what();
  const auto mentions = [&](const char* s) { return what.find(s) != std::string::npos; };
  if (mentions(" not expected: ")) {  // CLI11's ExtrasError, named after the app
    return "unknown option " + what.substr(what.find(": ") + 2);
  }
  if (e.get_name() == "ArgumentMismatch") {
    const std::string name = what.substr(0, what.find(':'));
    if (mentions("At Most")) return name + " is given more than once";
    return name + " needs a value";
  }
  if (e.get_name() == "ConversionError" && mentions("Could not convert: ")) {
    return what.substr(std::strlen("Could not convert: ")) + " is not a value it takes";
  }
  if (e.get_name() == "FileError") return "cannot read the configuration file " + what.substr(0, what.find(" was not"));
  if (mentions("INI was not able to parse ")) {
    return "the configuration file has no setting called " + what.substr(what.find("parse ") + 6);
  }
  if (e.get_name() == "ConfigError" || e.get_name() == "INIError") return "configuration file: " + what;
  return what;
}

// `--name=` with nothing after the sign: CLI11 would take the next word.
std::optional<std::string> empty_assignment(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    const std::size_t n = std::strlen(argv[i]);
    if (n > 3 && std::strncmp(argv[i], "--", 2) == 0 && argv[i][n - 1] == '=' && !std::strchr(argv[i], '=')[1]) {
      return std::string(argv[i], n - 1) + " needs a value";
    }
  }
  return std::nullopt;
}

// The path an option was given with, made absolute; its text in the
// settings file too, so a written file means the same from anywhere.
void resolve(CLI::Option* opt, std::string& value, const std::string& prefix = "") {
  if (value.size() <= prefix.size() || value.compare(0, prefix.size(), prefix) != 0) return;
  value = prefix + absolute_path(value.substr(prefix.size()));
  if (opt->count() > 0) {
    opt->clear();
    opt->add_result(value);
  }
}

bool write_settings(CLI::App& app, const std::string& path, const char* program) {
  if (auto problem = make_parent_folders(path)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path.c_str(), problem->c_str());
    return false;
  }
  app.description("");  // the file has a heading of its own
  std::ofstream out(path);
  out << "# Settings of intro and ending, the Tolvane programs on their virtual PC.\n"
         "# Each line is an option as on the command line, without its \"--\";\n"
         "# the command line overrides what stands here. An empty value is the\n"
         "# default. Relative paths are taken from the folder a program starts in.\n\n"
      << app.config_to_str(true, true);
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
    return false;
  }
  std::printf("%s: settings written to %s\n", program, path.c_str());
  return true;
}

}  // namespace

std::string default_config_path() { return user_config_folder() + "/tolvane.conf"; }

ParsedOptions parse_port_options(int argc, char** argv, const OptionContext& context) {
  const char* program = context.program;
  auto fail = [program](const std::string& message) {
    std::fprintf(stderr, "%s: %s (try --help)\n", program, message.c_str());
    return ParsedOptions{std::nullopt, 2};
  };
  if (auto problem = empty_assignment(argc, argv)) return fail(*problem);

  PortOptions o;
  CLI::App app(std::string(program) + " on the virtual PC.\n\nLaunch arguments: " + context.usage, program);
  app.footer(kWindowKeys);
  app.allow_config_extras(CLI::config_extras_mode::error);
  app.set_version_flag("--version", context.version, "the version, the commit it was built from, the OPL emulators");

  std::string video = "window", clock, scaling = "smooth", opl = "nuked", time_limit;
  std::string config_path = default_config_path(), written_config;
  app.set_config("--config", config_path, "read settings from FILE (default: " + config_path + ")")
      ->configurable(false)
      ->type_name("FILE");
  auto* write_config = app.add_option("--write-config", written_config,
                                      "write the current settings to FILE (default: the configuration file) and end")
                           ->expected(0, 1)
                           ->configurable(false)
                           ->type_name("[FILE]");
  app.add_option("--video", video, "window or headless")
      ->check(one_of({"window", "headless"}))
      ->capture_default_str()
      ->type_name("window|headless");
  app.add_option("--clock", clock, "real (wall clock) or virtual (as fast as possible, deterministic); "
                                   "default: real in a window, virtual headless")
      ->check(one_of({"real", "virtual"}, true))
      ->type_name("real|virtual");
  auto* frames = app.add_option("--frames", o.headless.frames_dir, "write the displayed frames as PNG files into DIR")
                     ->type_name("DIR");
  app.add_option("--frame-every", o.headless.frame_every,
                 "with --frames: every Nth frame (default 0: each frame that changed)")
      ->check(whole_number(0, 1000000000))
      ->capture_default_str()
      ->type_name("N");
  auto* hash_log =
      app.add_option("--hash-log", o.headless.hash_log, "one line per displayed frame to FILE")->type_name("FILE");
  auto* keys = app.add_option("--keys", o.keys,
                              "key script, e.g. \"2 tap esc\" or @FILE (entries: SECONDS tap|press|release KEY, "
                              "SECONDS hold KEY SECONDS, SECONDS mouse X Y BUTTONS, SECONDS quit)")
                   ->type_name("SCRIPT");
  app.add_option("--time-limit", time_limit, "end the run after SECONDS of machine time (headless default 900)")
      ->check(seconds())
      ->type_name("SECONDS");
  app.add_option("--scale", o.window.scale, "window: initial size, 320x240 times N")
      ->check(whole_number(1, 16))
      ->capture_default_str()
      ->type_name("N");
  app.add_option("--scaling", scaling, "window: smooth (fill the window at 4:3) or integer (whole multiples)")
      ->check(one_of({"smooth", "integer"}))
      ->capture_default_str()
      ->type_name("smooth|integer");
  app.add_flag("--fullscreen", o.window.fullscreen, "window: start full screen (Alt+Enter toggles)");
  auto* shots = app.add_option("--screenshots", o.window.screenshot_dir,
                               "window: F12 saves screenshots in DIR (default: " + user_screenshot_folder() + ")")
                    ->type_name("DIR");
  app.add_flag("--exact-keys", o.exact_keys,
               "pass key releases on as the host sends them; by default a release waits until the program "
               "has seen the press and 0.1 s have passed, so a quick tap is never lost");
  app.add_option("--data", o.data_dir, "run in DIR, where the data files are (default: the current folder)")
      ->type_name("DIR");
  app.add_option("--opl", opl, "the AdLib card's chip: nuked (exact), mame, woody, ken (AdPlug's emulators), "
                               "or none (no card: music falls back to the PC speaker)")
      ->check(one_of({"nuked", "mame", "woody", "ken", "none"}))
      ->capture_default_str()
      ->type_name("CHIP");
  auto* audio = app.add_option("--audio", o.audio, "sdl (the sound device; real clock), wav:FILE, or none "
                                                   "(default: sdl in a window on the real clock, else none)")
                    ->check(audio_choice())
                    ->type_name("sdl|wav:FILE|none");
  app.add_option("--volume", o.volume, "master volume in percent, 0 to 100")
      ->check(whole_number(0, 100))
      ->capture_default_str()
      ->type_name("PERCENT");
  app.add_option("--music-volume", o.music_volume, "the FM music's volume in percent, 0 to 100")
      ->check(whole_number(0, 100))
      ->capture_default_str()
      ->type_name("PERCENT");
  app.add_option("--effects-volume", o.effects_volume,
                 "the PC speaker's volume (its effects, and the music when it plays there) in percent, 0 to 100")
      ->check(whole_number(0, 100))
      ->capture_default_str()
      ->type_name("PERCENT");
  app.add_option("--audio-rate", o.audio_rate,
                 "wav: frames a second, 8000 to 192000 (49716, the chip's own, keeps the sound unresampled)")
      ->check(whole_number(8000, 192000))
      ->capture_default_str()
      ->type_name("HZ");
  auto* record = app.add_option("--record", o.record.path,
                                "record the run to a video file: FILE.mkv (lossless H.264 and FLAC), FILE.mp4 "
                                "(H.264 and AAC) or FILE.webm (VP9 and Opus)")
                     ->type_name("FILE");
  std::string record_size = "1440x1080";
  app.add_option("--record-size", record_size,
                 "with --record: the picture's size, shown at 4:3; native: the screen's own 320x200 pixels, "
                 "each 5:6 wide")
      ->type_name("WxH|native")
      ->check(picture_size())
      ->capture_default_str();
  auto* opl_log = app.add_option("--opl-log", o.opl_log,
                                 "write every register write of the AdLib card to FILE.vgm (or FILE.vgz, gzip)")
                      ->type_name("FILE");
  std::vector<std::string> launch;
  app.add_option("arguments", launch, std::string("the launch arguments: ") + context.usage +
                                          " (after -- they may begin with -)")
      ->configurable(false)
      ->type_name("");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion&) {
    std::cout << context.version << "\n";
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    return fail(plain_error(e));
  }

  resolve(frames, o.headless.frames_dir);
  resolve(hash_log, o.headless.hash_log);
  resolve(keys, o.keys, "@");
  resolve(audio, o.audio, "wav:");
  resolve(shots, o.window.screenshot_dir);
  resolve(record, o.record.path);
  resolve(opl_log, o.opl_log);
  if (write_config->count() > 0) {
    const std::string path = written_config.empty() ? default_config_path() : absolute_path(written_config);
    return {std::nullopt, write_settings(app, path, program) ? 0 : 1};
  }

  o.video = video == "headless" ? VideoChoice::headless : VideoChoice::window;
  if (clock == "real") o.clock = ClockMode::real;
  if (clock == "virtual") o.clock = ClockMode::virtual_time;
  if (!time_limit.empty()) o.time_limit = std::strtod(time_limit.c_str(), nullptr);
  o.opl = *opl_kind_from_name(opl);
  o.window.scaling = scaling == "integer" ? Scaling::integer : Scaling::smooth;
  o.window.title = program;
  if (record_size == "native") {
    o.record.width = VideoRecorder::kSourceWidth;
    o.record.height = VideoRecorder::kSourceHeight;
  } else {
    std::sscanf(record_size.c_str(), "%dx%d", &o.record.width, &o.record.height);
  }
  o.program_args.push_back(argc > 0 ? argv[0] : program);
  o.program_args.insert(o.program_args.end(), launch.begin(), launch.end());
  return {std::move(o), 0};
}

}  // namespace vpc
