/*
 * Runs one program on the virtual PC, from the command line to the exit status. host_main parses
 * the options, enters the data folder and reads the key script, then builds the machine and
 * attaches a frontend, an optional sound output and the script before it calls program.entry. A
 * signal or the time limit only raises a flag on the machine, which surfaces as a QuitRequest
 * thrown inside the program and caught here. The machine holds plain pointers to the frontend, the
 * sound output and the script, so those must stay alive while the program runs.
 */
#include "platform/host/run.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/frontend/headless.h"
#include "platform/frontend/key_script.h"
#include "platform/frontend/sdl_window.h"
#include "platform/host/options.h"
#include "platform/machine/machine.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/mixer.h"

namespace vpc {

namespace {

constexpr double kHeadlessTimeLimit = 900;  // seconds of machine time
constexpr const char* kFallbackFrames = "qz-frames";

Machine* g_signalled_machine = nullptr;

// Does no more than set an atomic flag, as little else is allowed in a signal handler; the machine
// throws QuitRequest later, at a safe point.
extern "C" void on_signal(int) {
  if (g_signalled_machine) g_signalled_machine->request_quit();
}

// Text without a leading "@" is the script itself, and empty text is a valid script argument;
// false means that the named file could not be opened.
bool read_key_script(const std::string& arg, std::string& text) {
  if (arg.empty() || arg[0] != '@') {
    text = arg;
    return true;
  }
  std::ifstream in(arg.substr(1));
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

}  // namespace

int host_main(int argc, char** argv, const ProgramInfo& program) {
  auto parsed = parse_port_options(argc, argv, program.name, program.usage);
  if (!parsed.options) return parsed.status;
  PortOptions& o = *parsed.options;

  // Comes before the key script and the WAV file are opened, so relative names for them are looked
  // up in the data folder.
  if (!o.data_dir.empty() && ::chdir(o.data_dir.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot change to the data folder %s\n", program.name, o.data_dir.c_str());
    return 1;
  }
  std::string script_text;
  if (!read_key_script(o.keys, script_text)) {
    // Reading fails only for an "@" argument, so skipping one character drops the "@" and leaves
    // the file name.
    std::fprintf(stderr, "%s: cannot read the key script %s\n", program.name, o.keys.c_str() + 1);
    return 2;
  }
  ScriptParse script = parse_key_script(script_text);
  if (!script.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", program.name, script.error.c_str());
    return 2;
  }

  // A window when one can be had; otherwise the run goes on headless.
  std::unique_ptr<Frontend> frontend;
  bool fell_back = false;
  // Settled before the window is tried, so a run that falls back to headless keeps the real clock
  // unless --clock=virtual was given.
  ClockMode clock = o.clock.value_or(o.video == VideoChoice::window ? ClockMode::real : ClockMode::virtual_time);
  auto machine = std::make_unique<Machine>(clock);
  if (o.video == VideoChoice::window) {
    std::string error;
    frontend = SdlWindowFrontend::open(*machine, o.window, error);
    if (!frontend) {
      fell_back = true;
      if (o.headless.frames_dir.empty()) o.headless.frames_dir = kFallbackFrames;
      std::fprintf(stderr, "%s: no display (%s); running headless, frames go to %s/\n", program.name,
                   error.c_str(), o.headless.frames_dir.c_str());
    }
  }
  if (!frontend) frontend = std::make_unique<HeadlessFrontend>(o.headless, &machine->mouse);
  if (script.uses_mouse) machine->mouse.installed = true;
  machine->frontend = frontend.get();

  const bool headless = o.video == VideoChoice::headless || fell_back;

  // Sound: the card (or none), and where the mixed sound goes.
  machine->set_opl_card(o.opl != OplKind::none);
  std::unique_ptr<AudioOutput> audio;
  // Sound is on by default only for a real window on the real clock; a fallback run counts as
  // headless here and gets "none".
  std::string audio_choice = o.audio.empty() ? (!headless && clock == ClockMode::real ? "sdl" : "none") : o.audio;
  if (audio_choice == "sdl" && clock != ClockMode::real) {
    std::fprintf(stderr, "%s: --audio=sdl plays on the real clock only; no sound (use --audio=wav:FILE)\n",
                 program.name);
    audio_choice = "none";
  }
  if (audio_choice == "sdl") {
    std::string error;
    audio = SdlAudioOutput::open(SoundMixer::kRate, error);
    // A missing sound device leaves audio null and the run goes on, whereas a WAV file that cannot
    // be opened ends it, since the user asked for that file.
    if (!audio) std::fprintf(stderr, "%s: no sound device (%s); playing silently\n", program.name, error.c_str());
  } else if (audio_choice.rfind("wav:", 0) == 0) {
    audio = WavOutput::open(audio_choice.substr(4), SoundMixer::kRate);
    if (!audio) {
      std::fprintf(stderr, "%s: cannot write %s\n", program.name, audio_choice.c_str() + 4);
      return 1;
    }
  }
  // Without an output no mixer is made either, and the machine's sound hooks return early when it
  // is absent.
  if (audio) {
    machine->sound = std::make_unique<SoundMixer>(o.opl);
    machine->audio = audio.get();
  }
  // Zero stands for no limit, which is the default in a window. Time counts nanoseconds, so the
  // headless 900 seconds become 900,000,000,000.
  const double limit = o.time_limit.value_or(headless ? kHeadlessTimeLimit : 0);
  if (limit > 0) machine->set_time_limit(static_cast<Time>(limit * kSecond));
  KeyScript keys(*machine, std::move(script.events));
  machine->add_timed(&keys);

  Machine::set_current(machine.get());
  // Set before the handlers are installed, so that a signal arriving at once already finds the
  // machine.
  g_signalled_machine = machine.get();
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);

  std::vector<char*> args;
  // These pointers lead into o.program_args, which must not be changed while the program runs. The
  // closing null is not counted in the argc passed below.
  for (std::string& a : o.program_args) args.push_back(a.data());
  args.push_back(nullptr);
  int status = 0;
  // Two levels are needed because on_quit runs program code as well: a std::exception thrown from
  // it, or from entry, reaches the outer handler.
  try {
    try {
      status = program.entry(static_cast<int>(o.program_args.size()), args.data());
    } catch (const QuitRequest&) {
      program.on_quit();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program.name, e.what());
    status = 1;
  }

  // The default handlers return first, so from here on a further Ctrl+C ends the process instead
  // of asking a program that has already stopped.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  g_signalled_machine = nullptr;
  // The screen as the program left it stays up: show it once more.
  if (headless) frontend->show_frame(machine->vga, machine->now());
  frontend->finish();
  machine->pump_audio();
  if (audio) audio->finish();
  if (fell_back) {
    // The cast holds because fell_back is set only when no window opened, and then the frontend
    // made above is a HeadlessFrontend.
    auto* h = static_cast<HeadlessFrontend*>(frontend.get());
    std::fprintf(stderr, "%s: %llu frames shown, %llu written to %s/\n", program.name,
                 static_cast<unsigned long long>(h->frames_seen()), static_cast<unsigned long long>(h->frames_written()),
                 h->options().frames_dir.c_str());
    if (audio) std::fprintf(stderr, "%s: sound went to %s\n", program.name, audio->where().c_str());
  }
  // The machine keeps only a pointer to keys, and keys is destroyed before the machine is.
  machine->remove_timed(&keys);
  Machine::set_current(nullptr);
  return status;
}

}  // namespace vpc
