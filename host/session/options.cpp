/*
 * Builds the program's set of options with CLI11 and turns the command line and the configuration
 * file into one PortOptions. Control runs from parse_port_options: --write-config is taken out of
 * the arguments, the command line is parsed alone, the file's lines are tried one by one, and the
 * accepted ones are parsed together with the command line into a fresh PortOptions. make_app
 * builds the options for each of these three stages; they write through references into the struct
 * it was given, so that struct must outlive the parsing. With --write-config the merged settings
 * are written out and no run follows.
 */
#include "host/session/options.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "host/input/keys.h"
#include "host/session/chain_command.h"
#include "host/session/config_file.h"
#include "host/session/option_checks.h"
#include "host/session/outputs/output_kind.h"
#include "host/session/outputs/output_overlap.h"
#include "host/sinks/captions/caption_options.h"
#include "host/util/file_io.h"
#include "host/util/one_line.h"
#include "host/util/paths.h"
#include "host/util/port_console.h"
#include "host/util/port_files.h"

namespace vpc {

// The choices reach their enums through callbacks, which CLI11 calls only for an option that is
// given. default_str therefore changes nothing in `o`: it is the text for --help and
// --write-config, and has to agree with the defaults in the struct. Each callback tests for one
// word and takes any other as the default, relying on one_of to have refused the rest first.
void add_options(CLI::App& app, VideoOptions& o) {
  const char* group = "Video";
  lasting(app.add_option_function<std::string>(
              "--video",
              [&o](const std::string& v) { o.video = v == "headless" ? VideoChoice::headless : VideoChoice::window; },
              "window or headless (no window; the frames only go to the outputs asked for)"))
      ->check(one_of({"window", "headless"}))
      ->default_str("window")
      ->type_name("window|headless")
      ->group(group);
  lasting(app.add_option("--scale", o.window.scale, "window: initial size, 320x240 times N"))
      ->check(whole_number(1, 16))
      ->capture_default_str()
      ->type_name("N")
      ->group(group);
  lasting(app.add_option_function<std::string>(
              "--scaling",
              [&o](const std::string& v) { o.window.scaling = v == "integer" ? Scaling::integer : Scaling::smooth; },
              "window: smooth (fill the window at 4:3) or integer (whole multiples)"))
      ->check(one_of({"smooth", "integer"}))
      ->default_str("smooth")
      ->type_name("smooth|integer")
      ->group(group);
  // A flag takes no word after it, but it does accept --fullscreen=false, which is how the command
  // line undoes a true from the configuration file.
  lasting(app.add_flag("--fullscreen", o.window.fullscreen, "window: start full screen (Alt+Enter toggles)"))
      ->group(group);
  lasting(app.add_option_function<std::string>(
              "--pacing",
              [&o](const std::string& v) { o.window.pacing = v == "machine" ? Pacing::machine : Pacing::display; },
              "window: put pictures out at the display's refreshes (where the system reports them) or at the "
              "machine's own 70 Hz"))
      ->check(one_of({"display", "machine"}))
      ->default_str("display")
      ->type_name("display|machine")
      ->group(group);
  one_run(path(app.add_option("--present-log", o.window.present_log,
                              "window: one line per display refresh to FILE (its time in microseconds, the frame shown)")))
      ->type_name("FILE")
      ->group(group);
  lasting(path(app.add_option("--screenshots", o.window.screenshot_dir,
                              "window: F12 saves screenshots in DIR (default: " + user_screenshot_folder() + ")")))
      ->type_name("DIR")
      ->group(group);
}

void add_options(CLI::App& app, SoundOptions& o) {
  const char* group = "Sound";
  // The result of opl_kind_from_name is used without a test, since one_of has already refused
  // other words. A name added to this list must therefore be known to that function too.
  lasting(app.add_option_function<std::string>(
              "--opl", [&o](const std::string& v) { o.opl = *opl_kind_from_name(v); },
              "the AdLib card's chip: nuked (exact), mame, woody, ken (AdPlug's emulators), "
              "or none (no card: music falls back to the PC speaker)"))
      ->check(one_of({"nuked", "mame", "woody", "ken", "none"}))
      ->default_str("nuked")
      ->type_name("CHIP")
      ->group(group);
  // Only a value that begins with "wav:" holds a path, so "sdl" and "none" pass the rewriting
  // untouched. No default is captured: an empty string leaves the choice to the frontend.
  lasting(path(app.add_option("--audio", o.audio, "sdl (the sound device; real clock), wav:FILE, or none "
                                                  "(default: sdl in a window on the real clock, else none)"),
               "wav:"))
      ->check(audio_choice())
      ->type_name("sdl|wav:FILE|none")
      ->group(group);
  lasting(app.add_option("--volume", o.volume, "master volume in percent, 0 to 100"))
      ->check(whole_number(0, 100))
      ->capture_default_str()
      ->type_name("PERCENT")
      ->group(group);
  lasting(app.add_option("--music-volume", o.music_volume, "the FM music's volume in percent, 0 to 100"))
      ->check(whole_number(0, 100))
      ->capture_default_str()
      ->type_name("PERCENT")
      ->group(group);
  lasting(app.add_option("--effects-volume", o.effects_volume,
                         "the PC speaker's volume (its effects, and the music when it plays there) in percent, "
                         "0 to 100"))
      ->check(whole_number(0, 100))
      ->capture_default_str()
      ->type_name("PERCENT")
      ->group(group);
  lasting(app.add_option("--audio-rate", o.audio_rate,
                         "wav: frames a second, 8000 to 192000 (49716, the chip's own, keeps the sound unresampled)"))
      ->check(whole_number(8000, 192000))
      ->capture_default_str()
      ->type_name("HZ")
      ->group(group);
}

void add_options(CLI::App& app, KeyOptions& o) {
  const char* group = "Keys";
  one_run(path(app.add_option("--keys", o.script,
                              "key script, e.g. \"2 tap esc\" or @FILE (entries: SECONDS tap|press|release KEY, "
                              "SECONDS hold KEY SECONDS, SECONDS mouse X Y BUTTONS, SECONDS quit; key names below)"),
               "@"))
      ->type_name("SCRIPT")
      ->group(group);
  lasting(app.add_flag("--exact-keys", o.exact,
                       "pass key releases on as the host sends them; by default a release waits until the program "
                       "has seen the press and 0.1 s have passed, so a quick tap is never lost"))
      ->group(group);
}

void add_options(CLI::App& app, ChainOptions& o) {
  lasting(app.add_option("--chain", o.command,
                         "start COMMAND in place of QZ.GAM or QZ.DEM, e.g. \"dosbox {program}\": split into words "
                         "as a shell would (none is run), {program} the program's absolute path, {dir} the data "
                         "folder, {args} the launch arguments"))
      ->check(CLI::Validator(
          [](std::string& s) -> std::string {
            if (s.empty()) return {};
            // The words are split here only to refuse a command that cannot be split while the
            // option can still be named; the command itself is kept as text.
            const auto words = split_command(s);
            return words ? std::string() : words.why();
          },
          ""))
      ->type_name("COMMAND")
      ->group("Hand-over");
}

void add_options(CLI::App& app, RunOptions& o) {
  const char* group = "Run";
  lasting(path(app.add_option("--data", o.data_dir,
                              "run in DIR, where the data files are (default: the current folder)")))
      ->type_name("DIR")
      ->group(group);
  // The field is an optional without a default string, since the default depends on the video
  // choice. An empty value passes the check, matches neither name and leaves the clock unset.
  one_run(app.add_option_function<std::string>(
              "--clock",
              [&o](const std::string& v) {
                if (v == "real") o.clock = ClockMode::real;
                if (v == "virtual") o.clock = ClockMode::virtual_time;
              },
              "real (wall clock) or virtual (as fast as possible, deterministic); "
              "default: real in a window, virtual headless"))
      ->check(one_of({"real", "virtual"}, true))
      ->type_name("real|virtual")
      ->group(group);
  one_run(app.add_option_function<std::string>(
              "--time-limit",
              [&o](const std::string& v) {
                if (!v.empty()) o.time_limit = std::strtod(v.c_str(), nullptr);
              },
              "end the run after SECONDS of machine time (headless default 900)"))
      ->check(seconds())
      ->type_name("SECONDS")
      ->group(group);
}

void add_options(CLI::App& app, EditionOptions& o) {
  lasting(app.add_option("--language", o.language,
                         "the programs' texts: ko (the Korean original) or en (the English edition, in the same "
                         "places and times)"))
      ->check(one_of({"ko", "en"}))
      ->capture_default_str()
      ->type_name("ko|en")
      ->group("Texts");
}

void add_options(CLI::App& app, CaptionOptions& o) {
  const char* group = "Captions";
  one_run(path(app.add_option("--captions", o.file,
                              "write the texts the programs show, with their screen times, to FILE.vtt (WebVTT) "
                              "or FILE.srt (SubRip)")))
      ->type_name("FILE")
      ->group(group);
  // No one_of here, because a translation table can bring in another language. Whether language
  // and table go together is left to caption_option_problem, once both are known.
  lasting(app.add_option("--caption-language", o.language,
                         "captions in LANG (ko: the Korean original's lines; en: the English that comes along; "
                         "another with --caption-table); default: the language the programs draw"))
      ->type_name("LANG")
      ->group(group);
  lasting(path(app.add_option("--caption-table", o.table,
                              "with --caption-language: the translation, lines of KOREAN<TAB>TRANSLATION")))
      ->type_name("FILE")
      ->group(group);
  lasting(app.add_flag("--subtitles", o.subtitles,
                       "window: show the captions over the bottom of the picture (F9 toggles)"))
      ->group(group);
}

namespace {

const char* kWindowKeys =
    "In the window:\n"
    "  Alt+Enter           full screen on or off\n"
    "  F12                 screenshot (Shift+F12: also the window as shown)\n"
    "  F9                  subtitles on or off (the captions over the picture)\n"
    "  Pause or Alt+P      pause or go on\n"
    "  Alt+minus, Alt+plus master volume down or up\n"
    "  Alt+M               sound off or on\n";

const char* kExitStatus =
    "Exit status: 0 the run ended normally, 1 a data file or an output failed or\n"
    "there was nothing to see or hear, 2 the command line or the configuration\n"
    "file is wrong, or an output cannot be written.";

// Words in lines of at most `width` characters, each indented.
std::string wrapped(const std::vector<std::string>& words, std::size_t width, const std::string& indent) {
  std::string out, line = indent;
  for (const std::string& w : words) {
    // The width counts the indent and the blank before the word. The first test keeps a word
    // longer than the width from leaving an empty line ahead of it; such a word stands alone and
    // runs over.
    if (line.size() > indent.size() && line.size() + 1 + w.size() > width) {
      out += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + w;
  }
  return out + line + "\n";
}

std::string help_footer(const OptionContext& context) {
  std::vector<std::string> keys;
  for (const KeyInfo& k : key_names()) keys.emplace_back(k.name);
  std::string footer = kWindowKeys;
  footer += "\nKey names for --keys:\n" + wrapped(keys, 78, "  ");
  if (*context.files) {
    footer += "\nData files, in the data folder:\n" + wrapped(CLI::detail::split(context.files, ' '), 78, "  ");
  }
  footer += "\nConfiguration file: " + default_config_path() + " (see --write-config)\n\n";
  return footer + kExitStatus;
}

// The whole set of options, stored into `o`; `config` gets --config's value.
std::unique_ptr<CLI::App> make_app(PortOptions& o, const OptionContext& context, std::string& config) {
  auto app = std::make_unique<CLI::App>(
      std::string(context.program) + " on the virtual PC.\n\nLaunch arguments: " + context.usage, context.program);
  app->formatter(std::make_shared<HelpFormatter>());
  app->allow_windows_style_options(false);  // a path may begin with / on any host
  app->footer(help_footer(context));
  // Options are configurable in CLI11 unless told otherwise, so those that are no settings say so
  // one by one. That keeps them out of the written file, and entry_problem refuses a line such as
  // config or version on the same ground.
  app->get_help_ptr()->configurable(false);
  app->set_version_flag("--version", context.version, "the version, the commit it was built from, the OPL emulators")
      ->configurable(false);
  app->add_option("--config", config, "read settings from FILE (default: " + default_config_path() + ")")
      ->configurable(false)
      ->type_name("FILE");
  // Taken out of the command line before it is parsed: it never takes the
  // next word, which is a launch argument.
  static std::string never;
  // Added so that --help lists it and a line of that name in the file is answered as one for the
  // command line. CLI11 holds on to `never` by reference, so it is static and outlasts the app.
  app->add_option("--write-config", never,
                  "write the lasting settings (the file's and the command line's) to FILE, or to the "
                  "configuration file, and end")
      ->configurable(false)
      ->type_name("[=FILE]");
  add_options(*app, o.video);
  add_options(*app, o.sound);
  add_options(*app, o.keys);
  add_options(*app, o.chain);
  add_options(*app, o.run);
  for (const OutputKind* kind : output_family()) kind->add_options(*app, o.outputs);
  add_options(*app, o.edition);
  add_options(*app, o.captions);
  app->add_option("arguments", o.program_args,
                  std::string("the launch arguments: ") + context.usage + " (after -- they may begin with -)")
      ->configurable(false)
      ->type_name("");
  return app;
}

void parse(CLI::App& app, const char* program, const std::vector<std::string>& args) {
  std::vector<const char*> argv{program};
  for (const std::string& a : args) argv.push_back(a.c_str());
  app.parse(static_cast<int>(argv.size()), argv.data());
}

// `--name=` with nothing after the sign: CLI11 would take the next word.
Problem empty_assignment(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") break;
    // The sign must be both the first and the last one: "--data=" is caught, "--chain=run x=" is
    // not, since it does have a value. A bare "--=" is too short to hold a name.
    if (a.size() > 3 && a.rfind("--", 0) == 0 && a.back() == '=' && a.find('=') == a.size() - 1) {
      return a.substr(0, a.size() - 1) + " needs a value";
    }
  }
  return std::nullopt;
}

// What is wrong with one line of the configuration file, tried alone on
// `app`, a scratch set of the options made once for the whole file (made
// for each line, a long file took seconds a thousand lines).
Problem entry_problem(const ConfigPair& e, const OptionContext& context, CLI::App& app) {
  const CLI::Option* opt = e.name.rfind('-', 0) == 0 ? nullptr : app.get_option_no_throw("--" + e.name);
  if (!opt) return "no setting called " + e.name;
  if (!opt->get_configurable()) return e.name + " is for one run: give it on the command line";
  if (e.value.empty()) return std::nullopt;  // the default
  try {
    // Parsing "--name=value" puts the line through the same validators as the command line. CLI11
    // drops the results of one parse when the next begins, so the same app can serve line after
    // line; only the error counts, not what lands in its options.
    parse(app, context.program, {"--" + e.name + "=" + e.value});
  } catch (const CLI::ParseError& err) {
    std::string what = plain_error(err);
    if (what.rfind("--", 0) == 0) what.erase(0, 2);
    return what;
  }
  return std::nullopt;
}

// The lasting settings as they now stand; a WAV file is one run's output.
std::vector<ConfigSetting> lasting_settings(const CLI::App& app) {
  std::vector<ConfigSetting> out;
  for (const CLI::Option* opt : app.get_options()) {
    if (!opt->get_configurable() || opt->get_lnames().empty()) continue;
    std::string value = opt->get_default_str();
    if (opt->get_expected_max() == 0) {  // a switch
      // A flag set to false counts as given but reads as false, so the count alone would not do.
      value = opt->count() > 0 && opt->as<bool>() ? "true" : "false";
    } else if (opt->count() > 0) {
      // The stored result has been through the validators, so a path is written in its absolute
      // form.
      value = opt->results().back();
    }
    // Kept, it would have later runs write to the same WAV file; empty leaves the choice to the
    // frontend.
    if (opt->get_single_name() == "audio" && value.rfind("wav:", 0) == 0) value.clear();
    out.push_back({opt->get_description(), opt->get_single_name(), value});
  }
  return out;
}

// --write-config is a switch, or --write-config=FILE; it never takes the
// next word, a launch argument. The rest of the command line stays.
struct CommandLine {
  std::vector<std::string> args;
  std::optional<std::string> write_to;  // empty: the configuration file the run would read
};

CommandLine take_write_config(int argc, char** argv) {
  CommandLine c;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // From "--" on, every word is a launch argument, even one spelled --write-config. The "--"
    // itself is passed along, as CLI11 needs it too.
    options_end = options_end || a == "--";
    if (!options_end && a == "--write-config") {
      c.write_to = std::string();  // --config may still name it
    } else if (!options_end && a.rfind("--write-config=", 0) == 0 && a.size() > 15) {
      // 15 is the length of "--write-config=". With nothing after the sign the word fails the size
      // test, stays in the arguments and is reported by empty_assignment.
      c.write_to = absolute_path(a.substr(15));
    } else {
      c.args.push_back(a);
    }
  }
  return c;
}

struct FileSettings {
  std::vector<std::string> args;      // "--name=value" for what the command line leaves open
  std::vector<std::string> problems;  // "FILE:LINE: what is wrong"
  bool read = false;                  // the file was there and read
};

// The configuration file, each line tried alone so a problem names its
// line, and the problems in the order of the lines; the command line
// (`given`) wins over the file. A file that is not there is a problem only
// when --config named it and it is not the one about to be written
// (`written`).
FileSettings settings_from_file(const CLI::App& given, const std::string& path, const OptionContext& context,
                                bool written) {
  FileSettings out;
  const auto text = read_config_file(path);
  if (!text) {
    // A missing file is told from an unreadable one by the text of its error, so this holds only
    // as long as read_config_file gives strerror's words. A file that exists but cannot be read is
    // a problem even when it is the default one.
    const bool missing = text.why() == std::strerror(ENOENT);
    if (!missing || (given.get_option("--config")->count() > 0 && !written)) {
      out.problems.push_back("cannot read the configuration file " + path + ": " + text.why());
    }
    return out;
  }
  out.read = true;
  PortOptions scratch;
  std::string ignored;
  const auto app = make_app(scratch, context, ignored);
  std::map<std::string, std::string> last;  // a setting given twice: the later line
  for (const ConfigEntry& entry : parse_config_text(*text).entries) {
    const Problem problem = entry.setting ? entry_problem(*entry.setting, context, *app) : entry.setting.why();
    if (problem) {
      out.problems.push_back(path + ":" + std::to_string(entry.line) + ": " + *problem);
      // A refused line changes nothing in `last`, so an earlier good line for the same name
      // stands.
      continue;
    }
    const ConfigPair& e = *entry.setting;
    // A setting the command line gives is left out, because the two are parsed together afterwards
    // and CLI11 refuses a second value for an option that takes one. An empty value means the
    // default and takes back an earlier line: volume 50 on one line and an empty volume on a later
    // one leave nothing for volume.
    if (!e.value.empty() && given.get_option("--" + e.name)->count() == 0) {
      last[e.name] = e.value;
    } else {
      last.erase(e.name);
    }
  }
  for (const auto& [name, value] : last) out.args.push_back("--" + name + "=" + value);
  return out;
}

// --write-config's file is checked as an output is: its folder must be
// there (the default file's own folder alone is made), and it writes over
// no file the run reads but the configuration file itself.
Problem write_config_problem(const std::string& path, const PortOptions& o, const OptionContext& context) {
  Problem problem;
  // The default folder has to be made before output_file_problem looks at the path.
  if (path == absolute_path(default_config_path())) problem = make_parent_folders(path);
  if (!problem) problem = output_file_problem(path);
  if (problem) return "--write-config: cannot write " + path + ": " + *problem;
  const std::vector<RunInput> inputs = {
      {"the key script", o.keys.script.rfind('@', 0) == 0 ? o.keys.script.substr(1) : std::string()},
      {"the caption table", o.captions.table},
  };
  // Without --data the run reads its files in the current folder, so that is where `kept` applies.
  const std::string data_folder = o.run.data_dir.empty() ? absolute_path(".") : o.run.data_dir;
  return overlap_problem({{"--write-config", path, false}}, inputs, data_folder, context.kept);
}

}  // namespace

std::string default_config_path() {
  return utf8_from_path(path_from_utf8(user_config_folder()) / "tolvane.conf");
}

// Options come back only from the last return; every other one gives nothing and a status to exit
// with. `app` stays alive to the end, because later steps ask it what the command line itself
// named, which the merged parse can no longer tell.
ParsedOptions parse_port_options(int argc, char** argv, const OptionContext& context) {
  const char* program = context.program;
  const auto say = [program](const std::string& line) {
    write_message_line(std::string(program) + ": " + one_line(line));
  };
  const auto usage_error = [&say](const std::string& message) {
    say(message + " (try --help)");
    return ParsedOptions{std::nullopt, 2};
  };
  CommandLine line = take_write_config(argc, argv);
  if (auto problem = empty_assignment(line.args)) return usage_error(*problem);

  // The command line alone: --help and --version answer here, and a start
  // without the launch arguments ends here, before any file is read.
  PortOptions given;
  std::string config_path = default_config_path();
  auto app = make_app(given, context, config_path);
  const auto answer = [&say](const std::string& text) -> ParsedOptions {
    if (auto problem = write_standard_output(text)) {
      say("cannot write to standard output: " + *problem);
      return {std::nullopt, 1};
    }
    return {std::nullopt, 0};
  };
  // CLI11 derives its help and version calls from ParseError, so they are caught first; behind the
  // general handler they would come out as usage errors.
  try {
    parse(*app, program, line.args);
  } catch (const CLI::CallForHelp&) {
    return answer(app->help());
  } catch (const CLI::CallForVersion&) {
    return answer(context.version + "\n");
  } catch (const CLI::ParseError& e) {
    return usage_error(plain_error(e));
  }
  // Counted before argument 0 is put in front. With a launch_count of 1, a start without launch
  // arguments ends here without a message; --write-config needs none.
  const bool launched = static_cast<int>(given.program_args.size()) == context.launch_count;
  if (!line.write_to && !launched) return {std::nullopt, 0};

  // A bare --write-config writes the file --config names.
  if (line.write_to && line.write_to->empty()) line.write_to = absolute_path(config_path);
  // The last argument tells whether the file about to be written is the one read here. It may then
  // be missing even though --config names it, since this run is to create it.
  FileSettings file =
      settings_from_file(*app, config_path, context, line.write_to && *line.write_to == absolute_path(config_path));
  // All of them, so one edit mends the file; but a file of garbage does
  // not bury the screen.
  const auto say_problems = [&say, &file](const char* after) {
    // With 25 problems, 20 are printed and then "... and 5 more".
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < file.problems.size() && i < kShown; ++i) say(file.problems[i] + after);
    if (file.problems.size() > kShown) say("... and " + std::to_string(file.problems.size() - kShown) + " more");
  };
  // A run does not start on a faulty file. --write-config goes on and reports the problems further
  // down, once the target has passed its checks.
  if (!file.problems.empty() && !line.write_to) {
    say_problems("");
    return {std::nullopt, 2};
  }
  PortOptions o;
  auto merged = make_app(o, context, config_path);
  // The file's settings go in front: the command line may hold "--", and whatever stood behind
  // that would be taken for launch arguments. The two do not clash, as settings_from_file left out
  // what the command line gives.
  file.args.insert(file.args.end(), line.args.begin(), line.args.end());
  try {
    parse(*merged, program, file.args);
  } catch (const CLI::ParseError& e) {
    return usage_error(plain_error(e));
  }

  if (line.write_to) {
    // Checked against the merged options, as the caption table and the data folder may have come
    // from the file.
    if (auto problem = write_config_problem(*line.write_to, o, context)) {
      say(*problem);
      return {std::nullopt, 2};
    }
    say_problems("; left out");
    if (auto problem = write_config_file(*line.write_to, lasting_settings(*merged))) {
      say("cannot write " + *line.write_to + ": " + *problem);
      return {std::nullopt, 0};
    }
    std::printf("%s: settings written to %s\n", program, line.write_to->c_str());
    return {std::nullopt, 0};
  }
  // A table the file keeps waits for a language; one given now needs it.
  if (o.captions.language.empty() && app->get_option("--caption-table")->count() == 0) o.captions.table.clear();
  if (auto problem = caption_option_problem(o.captions)) return usage_error(*problem);
  if (file.read) o.run.config_file = absolute_path(config_path);
  o.video.window.title = program;
  // The launch arguments get the program's own name in front, as a C program expects in argv[0];
  // `program` stands in when the host passed none.
  o.program_args.insert(o.program_args.begin(), argc > 0 ? argv[0] : program);
  return {std::move(o), 0};
}

}  // namespace vpc
