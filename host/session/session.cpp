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
#include "host/session/outputs/output_kind.h"
#include "host/sinks/png_frames.h"
#include "host/util/one_line.h"
#include "host/util/port_console.h"
#include "host/util/port_files.h"
#include "host/util/port_quit.h"
#include "host/util/version.h"
#include "pc/machine.h"
#include "pc/program_run.h"
#include "pc/sound/mixer.h"

namespace vpc {

namespace {

// The key script read and parsed, then the move to the data folder (paths
// the user typed were made absolute before).
Result<ScriptParse> prepare_run(const PortOptions& o) {
  const auto text = read_key_script(o.keys.script);
  if (!text) return Failure{text.why()};
  auto script = parse_key_script(*text);
  if (!script) return Failure{script.why()};
  if (!o.run.data_dir.empty() && ::chdir(o.run.data_dir.c_str()) != 0) {
    const std::string why = std::strerror(errno);  // before the message's allocations
    return Failure{"cannot change to the data folder " + o.run.data_dir + ": " + why};
  }
  return script;
}

// Whether the sound goes to the host's device (--audio=sdl, or by the
// faces' default); the device plays on the real clock only. A WAV file is
// one of the outputs.
bool sound_to_device(const PortOptions& o, ClockMode clock, const HostFaces& faces, const OutputHost::Say& say) {
  const bool asked = o.sound.audio.empty() ? faces.sound_device_by_default(o, clock) : o.sound.audio == "sdl";
  if (asked && clock != ClockMode::real) {
    say("--audio=sdl plays on the real clock only; no sound (use --audio=wav:FILE)");
    return false;
  }
  return asked;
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
  SessionHost(Machine& machine, HostFaces& faces, Say say)
      : OutputHost(nullptr, nullptr, std::move(say)), machine_(machine), faces_(faces) {}
  // The faces fail the run in their own words, the first line the machine
  // keeps, so the reason the machine asks for is never shown.
  std::string replace_program(const std::string& path, const std::vector<std::string>& args) override {
    faces_.replace_program(machine_, path, args);
    return {};
  }
  void mode_changed(VideoMode mode) override {
    touched_ = true;
    OutputHost::mode_changed(mode);
  }
  // The program has set a video mode: there is a screen to show.
  bool touched() const { return touched_; }

 private:
  Machine& machine_;
  HostFaces& faces_;
  bool touched_ = false;
};

}  // namespace

int run_session(int argc, char** argv, const ProgramInfo& program, HostFaces& faces) {
  catch_quit_requests();
  binary_standard_streams();
  const auto say = [&program](const std::string& line) {
    write_message_line(std::string(program.name) + ": " + one_line(line));
  };

  auto parsed = parse_port_options(
      argc, argv,
      {program.name, program.usage, version_text(program.name), program.launch_count, program.files, program.kept});
  if (!parsed.options) return parsed.status;
  PortOptions& o = *parsed.options;
  if (auto refusal = refuse_outputs(o, program.kept)) {
    say(refusal->line);
    return refusal->status;
  }
  auto script = prepare_run(o);
  if (!script) {
    say(script.why());
    return 2;
  }
  for (const ScriptEvent& e : script->events) {
    if (e.kind == ScriptEvent::Kind::quit) {
      o.keys.quits_at = static_cast<double>(e.at) / kSecond;
      break;  // in time order: the first ends the run
    }
  }

  const ClockMode clock = o.run.clock.value_or(faces.default_clock(o));
  Machine machine(clock);
  SessionHost host(machine, faces, say);
  ProgramRun run(machine, &host);
  KeyFeed feed(machine, o.keys.exact);

  // The program's texts in the edition asked for; the captions learn its lines.
  o.edition.lines = program.use_edition(o.edition.language);
  // The outputs asked for, then the screen the user watches with them.
  RunOutputs outputs(machine, o, host);
  for (const OutputKind* kind : output_family()) {
    if (auto refusal = kind->make(outputs)) {
      say(refusal->line);
      return refusal->status;
    }
  }
  std::unique_ptr<Frontend> screen = faces.screen(machine, feed, o);
  host.set_screen(screen.get());
  if (script->uses_mouse) machine.mouse.installed = true;

  // Sound: the card (or none), and where the mixed sound goes.
  machine.set_opl_card(o.sound.opl != OplKind::none);
  std::unique_ptr<AudioOutput> device;
  if (sound_to_device(o, clock, faces, say)) device = faces.sound_device(machine);
  if (const int rate = device ? device->rate() : outputs.sound_rate(); rate > 0) {
    machine.install_sound(make_mixer(o.sound, rate, device.get()));
    host.set_audio(device.get());
  }
  const double limit = o.run.time_limit.value_or(o.video.video == VideoChoice::headless ? kHeadlessTimeLimit : 0);
  if (limit > 0) machine.set_time_limit(static_cast<Time>(limit * kSecond));
  KeyScript keys(machine, std::move(script->events), &feed);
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
    status = run.run(
        [&] {
          const int entry_status = program.entry(static_cast<int>(o.program_args.size()), args.data());
          // Failed before it showed anything: its data files are not here, and
          // where the host looked is what the user asks next.
          if (entry_status != 0 && !host.touched() && !machine.failed()) {
            if (auto note = faces.missing_data_note()) say(*note);
          }
          return entry_status;
        },
        program.on_quit);
  } catch (const ProgramReplaced&) {
    replaced = true;
  } catch (const std::exception& e) {
    say(e.what());
    status = 1;
  }

  if (host.touched() && !replaced) outputs.last_frame(machine.vga, machine.now());
  machine.finish_audio();
  host.finish(machine.now());
  release_quit_requests();
  const PngFrames* frames = outputs.find<PngFrames>();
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
