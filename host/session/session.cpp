#include "host/session/session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "host/input/key_feed.h"
#include "host/input/key_script.h"
#include "host/session/output_host.h"
#include "host/sinks/captions/captions.h"
#include "host/sinks/hash_log.h"
#include "host/sinks/png_frames.h"
#include "host/sinks/recording.h"
#include "host/sinks/vgm_log.h"
#include "host/sinks/wav_file.h"
#include "host/util/one_line.h"
#include "host/util/paths.h"
#include "host/util/port_files.h"
#include "host/util/port_quit.h"
#include "host/util/version.h"
#include "pc/machine.h"
#include "pc/program_run.h"
#include "pc/sound/mixer.h"

namespace vpc {

namespace {

// Every output the user named can be written, before anything starts.
std::optional<std::string> output_problem(const PortOptions& o) {
  std::vector<OutputPath> outputs = run_outputs(o);
  if (!o.video.window.screenshot_dir.empty()) outputs.push_back({"--screenshots", o.video.window.screenshot_dir, true});
  for (const OutputPath& out : outputs) {
    const auto problem = out.folder ? output_folder_problem(out.path) : output_file_problem(out.path);
    if (problem) return std::string(out.option) + ": cannot write " + out.path + ": " + *problem;
  }
  if (!o.record.path.empty()) {
    if (auto problem = Recording::check(o.record)) return "--record: " + *problem;
  }
  if (!o.sound.opl_log.empty()) {
    if (auto problem = VgmLog::check(o.sound.opl_log)) return "--opl-log: " + *problem;
  }
  return std::nullopt;
}

// The key script read and parsed, then the move to the data folder (paths
// the user typed were made absolute before).
std::optional<std::string> prepare_run(const PortOptions& o, ScriptParse& script) {
  std::string text;
  if (auto problem = read_key_script(o.keys.script, text)) return problem;
  script = parse_key_script(text);
  if (script.problem) return script.problem;
  if (!o.run.data_dir.empty() && ::chdir(o.run.data_dir.c_str()) != 0) {
    return "cannot change to the data folder " + o.run.data_dir + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

// Where the sound goes: "sdl" (the host's device), "wav:FILE" or "none";
// the device plays on the real clock only.
std::string sound_choice(const PortOptions& o, ClockMode clock, const HostFaces& faces, const OutputHost::Say& say) {
  std::string choice = o.sound.audio.empty() ? (faces.sound_device_by_default(o, clock) ? "sdl" : "none") : o.sound.audio;
  if (choice == "sdl" && clock != ClockMode::real) {
    say("--audio=sdl plays on the real clock only; no sound (use --audio=wav:FILE)");
    return "none";
  }
  return choice;
}

// The machine's mixer at the output's rate; a device that learns its rate
// only when it opens is opened at the first sound.
std::unique_ptr<SoundMixer> make_mixer(const SoundOptions& s, int rate, AudioOutput* device) {
  auto mixer = std::make_unique<SoundMixer>(s.opl, rate, MixerLevels{s.volume, s.music_volume, s.effects_volume});
  if (device && device->opens_at_first_sound()) mixer->rate_at_first_sound([device] { return device->open_for_sound(); });
  return mixer;
}

// The session's host: the screens and files, the sound, and DOS's program
// start as the host's faces do it.
class SessionHost : public OutputHost {
 public:
  SessionHost(HostFaces& faces, Say say) : OutputHost(nullptr, nullptr, std::move(say)), faces_(faces) {}
  std::string replace_program(const std::string& path, const std::vector<std::string>& args) override {
    return faces_.replace_program(path, args);
  }
  void mode_changed(VideoMode mode) override {
    touched_ = true;
    OutputHost::mode_changed(mode);
  }
  // The program has set a video mode: there is a screen to show.
  bool touched() const { return touched_; }

 private:
  HostFaces& faces_;
  bool touched_ = false;
};

}  // namespace

int run_session(int argc, char** argv, const ProgramInfo& program, HostFaces& faces) {
  catch_quit_requests();
  binary_standard_streams();
  const auto say = [&program](const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", program.name, one_line(line).c_str());
  };

  auto parsed = parse_port_options(
      argc, argv, {program.name, program.usage, version_text(program.name), program.launch_count, program.files});
  if (!parsed.options) return parsed.status;
  PortOptions& o = *parsed.options;
  if (!o.record.path.empty()) {
    std::string why;
    if (!recorder_module(why)) {  // a broken installation, not a wrong option
      say("--record: " + why);
      return 1;
    }
  }
  if (auto problem = output_problem(o)) {
    say(*problem);
    return 2;
  }
  ScriptParse script;
  if (auto problem = prepare_run(o, script)) {
    say(*problem);
    return 2;
  }
  // The frames folder is made now: whether it can be made is only known by
  // making it (as root, a folder under /proc passes every check). A run
  // that writes no frame into it takes it away again.
  std::vector<std::string> made_folders;
  if (!o.outputs.frames_dir.empty()) {
    if (auto problem = make_folder(o.outputs.frames_dir, made_folders)) {
      say("--frames: cannot make " + o.outputs.frames_dir + ": " + *problem);
      return 2;
    }
  }

  const ClockMode clock = o.run.clock.value_or(faces.default_clock(o));
  Machine machine(clock);
  SessionHost host(faces, say);
  ProgramRun run(machine, &host);
  KeyFeed feed(machine, o.keys.exact);

  // Captions: when asked for, and where a window is, whose key shows them.
  std::unique_ptr<Captions> captions;
  if (o.captions.on() || o.video.video == VideoChoice::window) {
    std::string error;
    captions = Captions::make(o.captions, [&machine](const std::string& why) { machine.fail(why); }, error);
    if (!captions) {
      say(error);
      return 1;
    }
    o.video.window.subtitles = o.captions.subtitles;
    o.video.window.captions = [&captions] { return captions->showing(); };
    host.add_sink(captions.get());  // before the recording, which it feeds
  }
  // The screen the user watches, and the files asked for, with either.
  std::unique_ptr<Frontend> screen = faces.screen(machine, feed, o);
  host.set_screen(screen.get());
  std::unique_ptr<PngFrames> frames;
  if (!o.outputs.frames_dir.empty()) {
    frames = std::make_unique<PngFrames>(o.outputs.frames_dir, o.outputs.frame_every, &machine.mouse, &machine);
    host.add_sink(frames.get());
  }
  std::unique_ptr<HashLog> hashes;
  if (!o.outputs.hash_log.empty()) {
    hashes = std::make_unique<HashLog>(o.outputs.hash_log, &machine);
    host.add_sink(hashes.get());
  }
  if (script.uses_mouse) machine.mouse.installed = true;

  // Sound: the card (or none), and where the mixed sound goes.
  machine.set_opl_card(o.sound.opl != OplKind::none);
  std::unique_ptr<VgmLog> opl_log;
  if (!o.sound.opl_log.empty()) {
    opl_log = std::make_unique<VgmLog>(o.sound.opl_log, [&machine](const std::string& why) { machine.fail("--opl-log: " + why); });
    host.add_sink(opl_log.get());
  }
  std::unique_ptr<AudioOutput> device;
  std::unique_ptr<WavOutput> wav;
  const std::string audio_choice = sound_choice(o, clock, faces, say);
  if (audio_choice == "sdl") {
    device = faces.sound_device(machine);
  } else if (audio_choice.rfind("wav:", 0) == 0) {
    wav = std::make_unique<WavOutput>(audio_choice.substr(4), o.sound.audio_rate,
                                      [&machine](const std::string& why) { machine.fail(why); });
    host.add_sink(wav.get());
  }
  std::unique_ptr<Recording> recording;
  if (!o.record.path.empty()) {
    const bool subtitled = captions && o.captions.on();
    if (subtitled) o.record.subtitle_languages = captions->recording_languages();
    recording = std::make_unique<Recording>(machine, o.record);
    host.add_sink(recording.get());
    if (subtitled) captions->record_into(recording.get(), record_subtitles_overlap(o.record.path));
  }
  if (device || wav || recording) {
    const int rate = device ? device->rate() : wav ? wav->rate() : Recording::kSoundRate;
    machine.install_sound(make_mixer(o.sound, rate, device.get()));
    host.set_audio(device.get());
  }
  const double limit = o.run.time_limit.value_or(o.video.video == VideoChoice::headless ? kHeadlessTimeLimit : 0);
  if (limit > 0) machine.set_time_limit(static_cast<Time>(limit * kSecond));
  KeyScript keys(machine, std::move(script.events), &feed);
  machine.add_timed(&keys);
  machine.add_timed(&feed);

  send_quit_requests_to(machine);
  faces.before_run(machine);

  std::vector<char*> args;
  for (std::string& a : o.program_args) args.push_back(a.data());
  args.push_back(nullptr);
  int status = 0;
  bool replaced = false;
  try {
    status = run.run([&] { return program.entry(static_cast<int>(o.program_args.size()), args.data()); },
                     program.on_quit);
  } catch (const ProgramReplaced&) {
    replaced = true;
  } catch (const std::exception& e) {
    say(e.what());
    status = 1;
  }

  // The screen as the program left it stays up: the files see it once more.
  if (host.touched() && !replaced) {
    if (frames) frames->frame(machine.vga, machine.now());
    if (hashes) hashes->frame(machine.vga, machine.now());
  }
  machine.finish_audio();
  host.finish(machine.now());
  release_quit_requests();
  if (!frames || frames->frames_written() == 0) remove_made_folders(made_folders);
  faces.after_run(machine, frames ? frames->frames_written() : 0);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    say("cannot write to standard output");
    status = 1;
  }
  if (machine.failed()) status = 1;
  machine.remove_timed(&feed);
  machine.remove_timed(&keys);
  return status;
}

}  // namespace vpc
