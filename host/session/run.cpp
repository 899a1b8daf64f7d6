/*
 * Builds a machine from the port options, runs a program's entry on it and finishes the outputs
 * afterwards. host_main checks the output paths and the key script before it creates the machine,
 * then connects the screens, the sound and the timed key input to it. The signal handler shares
 * one pointer and one flag with host_main. A QuitRequest thrown out of the entry leads to on_quit,
 * and both endings go through the same finishing steps. The machine's pointers to local objects
 * are taken out last.
 */
#include "host/session/run.h"


#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include "host/sinks/headless.h"
#include "host/input/key_feed.h"
#include "host/input/key_script.h"
#include "host/video/lazy_window.h"
#include "host/session/options.h"
#include "host/session/run_setup.h"
#include "host/session/output_host.h"
#include "host/util/paths.h"
#include "host/util/version.h"
#include "pc/machine.h"
#include "host/sinks/recording.h"
#include "host/sinks/vgm_log.h"
#include "host/audio/audio_output.h"
#include "pc/sound/mixer.h"

namespace vpc {

namespace {

constexpr double kHeadlessTimeLimit = 900;  // seconds of machine time
constexpr int kDeviceRate = 48000;          // asked of the sound device, which may choose its own

// A signal that asks the run to end: it ends the way the program ends
// itself, through its shutdown, with every output made whole. One that
// comes before the machine exists is kept for it.
Machine* volatile g_signalled_machine = nullptr;
volatile std::sig_atomic_t g_early_signal = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void on_signal(int) {
  g_early_signal = 1;
  if (Machine* m = g_signalled_machine) m->request_quit();
}

void catch_signals() {
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int s : kEndingSignals) {
    struct sigaction old{};
    sigaction(s, nullptr, &old);
    if (s == SIGHUP && old.sa_handler == SIG_IGN) continue;  // started under nohup: stay so
    sigaction(s, &sa, nullptr);
  }
  // A reader gone from a pipe is a failed write, seen where it happens.
  std::signal(SIGPIPE, SIG_IGN);
}

void release_signals() {
  // Cleared before the handlers are reset, so a signal that lands between the two steps only sets
  // the flag and no longer reaches the machine.
  g_signalled_machine = nullptr;
  for (int s : kEndingSignals) std::signal(s, SIG_DFL);
}

// Every output the user named can be written, before anything starts.
std::optional<std::string> output_problem(const PortOptions& o) {
  struct Output {
    const char* option;
    const std::string& path;
    bool folder;
  };
  // "wav:out.wav" gives "out.wav"; another choice gives an empty string, which the loop below
  // skips.
  const std::string wav = o.audio.rfind("wav:", 0) == 0 ? o.audio.substr(4) : std::string();
  const Output outputs[] = {
      {"--frames", o.headless.frames_dir, true},
      {"--hash-log", o.headless.hash_log, false},
      {"--audio", wav, false},
      {"--screenshots", o.window.screenshot_dir, true},
      {"--record", o.record.path, false},
      {"--opl-log", o.opl_log, false},
  };
  for (const Output& out : outputs) {
    if (out.path.empty()) continue;
    const auto problem = out.folder ? output_folder_problem(out.path) : output_file_problem(out.path);
    if (problem) return std::string(out.option) + ": cannot write " + out.path + ": " + *problem;
  }
  if (!o.record.path.empty()) {
    if (std::string problem = VideoRecorder::check(o.record); !problem.empty()) return "--record: " + problem;
  }
  if (!o.opl_log.empty()) {
    if (std::string problem = VgmLog::check(o.opl_log); !problem.empty()) return "--opl-log: " + problem;
  }
  return std::nullopt;
}

}  // namespace

int host_main(int argc, char** argv, const ProgramInfo& program) {
  catch_signals();
  const auto say = [&program](const std::string& line) { std::fprintf(stderr, "%s: %s\n", program.name, line.c_str()); };

  auto parsed = parse_port_options(argc, argv, {program.name, program.usage, version_text(program.name)});
  if (!parsed.options) return parsed.status;
  PortOptions& o = *parsed.options;
  if (auto problem = output_problem(o)) {
    say(*problem);
    return 2;
  }
  auto prepared = prepare_run(o, say);
  if (!prepared) return 2;
  ScriptParse& script = *prepared;

  const bool window = o.video == VideoChoice::window;
  // Without a clock option a window runs in real time and a headless run in virtual time.
  const ClockMode clock = o.clock.value_or(window ? ClockMode::real : ClockMode::virtual_time);
  Machine machine(clock);
  OutputHost host(nullptr, nullptr, say);
  machine.attach_host(&host);
  KeyFeed feed(machine, o.exact_keys);

  // The screen: a window when one can be had (opened at the first mode
  // set), and the files the user asked for, with either.
  HeadlessFrontend files(o.headless, &machine.mouse, &machine);
  // Set by the callback below if the window cannot be had, which may be as late as the first mode
  // set, so it is read only after the program has run.
  bool fell_back = false;
  std::unique_ptr<LazyWindow> lazy_window;
  if (window) {
    lazy_window = std::make_unique<LazyWindow>(machine, feed, o.window, [&](const std::string& why) {
      fell_back = true;
      say("no display (" + why + "); running headless" +
          (o.headless.frames_dir.empty() ? std::string(" (--frames=DIR writes the frames)")
                                         : ", frames go to " + o.headless.frames_dir + "/"));
      // A window run has no time limit by default, so one that turns headless gets the headless
      // limit here, unless the user set a limit.
      if (!o.time_limit) machine.set_time_limit(static_cast<Time>(kHeadlessTimeLimit * kSecond));
    });
  }
  std::unique_ptr<Recording> recording;
  if (!o.record.path.empty()) recording = std::make_unique<Recording>(machine, o.record);
  std::vector<Frontend*> screens{&files};
  if (lazy_window) screens.insert(screens.begin(), lazy_window.get());
  if (recording) screens.push_back(recording.get());
  FrontendSet display(screens);
  host.set_screen(&display);
  if (script.uses_mouse) machine.mouse.installed = true;

  // Sound: the card (or none), and where the mixed sound goes.
  machine.set_opl_card(o.opl != OplKind::none);
  std::unique_ptr<VgmLog> opl_log;
  if (!o.opl_log.empty()) {
    opl_log = std::make_unique<VgmLog>(o.opl_log);
    host.set_opl_log(opl_log.get());
  }
  std::unique_ptr<AudioOutput> audio;
  SdlAudioOutput* device = nullptr;
  // Sound goes to the device by default only for a window on the real clock; a headless run on the
  // real clock stays silent unless --audio is given.
  std::string audio_choice = o.audio.empty() ? (window && clock == ClockMode::real ? "sdl" : "none") : o.audio;
  if (audio_choice == "sdl" && clock != ClockMode::real) {
    say("--audio=sdl plays on the real clock only; no sound (use --audio=wav:FILE)");
    audio_choice = "none";
  }
  if (audio_choice == "sdl") {
    auto sdl = std::make_unique<SdlAudioOutput>(kDeviceRate, [&machine] { machine.start_wall_clock(); }, say);
    device = sdl.get();
    audio = std::move(sdl);
  } else if (audio_choice.rfind("wav:", 0) == 0) {
    audio = std::make_unique<WavOutput>(audio_choice.substr(4), o.audio_rate,
                                        [&machine](const std::string& why) { machine.fail(why); });
  }
  if (audio || recording) {
    // The audio output decides the mixing rate, and a recording takes what it is given; the
    // recording's own rate counts only when it is the sole listener.
    const int rate = audio ? audio->rate() : Recording::kSoundRate;
    auto mixer = std::make_unique<SoundMixer>(o.opl, rate, MixerLevels{o.volume, o.music_volume, o.effects_volume});
    // The device may choose a rate other than the one asked for, so the mixer gets the rate from
    // opening it at the first sound. The raw pointer stays valid because audio owns the device
    // until host_main returns.
    if (device) mixer->rate_at_first_sound([device] { return device->open_for_sound(); });
    machine.install_sound(std::move(mixer));
    // A recording is put between the host and the output. It is handed null when there is no
    // output, so sound can be recorded without being played.
    host.set_audio(recording ? recording->listen(audio.get()) : audio.get());
  }
  // Zero means no limit here: it is the default for a window, and --time-limit=0 has the same
  // effect on a headless run.
  const double limit = o.time_limit.value_or(window ? 0 : kHeadlessTimeLimit);
  if (limit > 0) machine.set_time_limit(static_cast<Time>(limit * kSecond));
  KeyScript keys(machine, std::move(script.events), &feed);
  machine.add_timed(&keys);
  machine.add_timed(&feed);

  Machine::set_current(&machine);
  g_signalled_machine = &machine;
  // Tested after the pointer is stored, while on_signal sets the flag before it reads the pointer.
  // A signal on either side of the store is therefore seen by the handler, by this test or by
  // both.
  if (g_early_signal) machine.request_quit();

  // The pointers lead into the strings of o.program_args, which must not change while the program
  // runs. The closing null is not counted: two arguments make three pointers and an argc of 2.
  std::vector<char*> args;
  for (std::string& a : o.program_args) args.push_back(a.data());
  args.push_back(nullptr);
  int status = 0;
  machine.start_wall_clock();
  try {
    // The inner try turns a quit request into the program's own shutdown. The outer one also
    // covers that shutdown, so a standard exception thrown by on_quit still reaches the finishing
    // steps below. After a quit, status stays 0 unless a later step fails.
    try {
      status = program.entry(static_cast<int>(o.program_args.size()), args.data());
    } catch (const QuitRequest&) {
      program.on_quit();
    }
  } catch (const std::exception& e) {
    say(e.what());
    status = 1;
  }

  // The screen as the program left it stays up: the files see it once more.
  if (display.touched()) files.show_frame(machine.vga, machine.now());
  display.finish();
  // The machine finishes its sound while the output and the recording are still open; they are
  // closed after it.
  machine.finish_audio();
  if (audio) audio->finish();
  if (recording) recording->complete();
  if (opl_log) {
    // The host lets go of the log before it is finished, so nothing more is sent to it. A failure
    // here is passed to machine.fail, which must happen before machine.failed() is read below.
    host.set_opl_log(nullptr);
    if (std::string problem = opl_log->finish(machine.now()); !problem.empty()) machine.fail("--opl-log: " + problem);
  }
  release_signals();
  if (fell_back && files.frames_written() > 0) {
    say(std::to_string(files.frames_written()) + " frames written to " + o.headless.frames_dir + "/");
  }
  // Buffered text may fail only when it is flushed, and ferror still reports an earlier failed
  // write, so both are checked.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    say("cannot write to standard output");
    status = 1;
  }
  if (machine.failed()) status = 1;
  // The key script, the feed and the host are declared after the machine and so destroyed before
  // it; it must not keep pointers to them.
  machine.remove_timed(&feed);
  machine.remove_timed(&keys);
  Machine::set_current(nullptr);
  machine.attach_host(nullptr);
  return status;
}

}  // namespace vpc
