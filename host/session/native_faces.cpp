#include "host/session/native_faces.h"

#include "host/util/process.h"
#include "host/video/lazy_window.h"
#include "pc/machine.h"

namespace vpc {

namespace {
constexpr int kDeviceRate = 48000;  // asked of the sound device, which may choose its own
}  // namespace

ClockMode NativeFaces::default_clock(const PortOptions& o) const {
  return o.video == VideoChoice::window ? ClockMode::real : ClockMode::virtual_time;
}

bool NativeFaces::sound_device_by_default(const PortOptions& o, ClockMode clock) const {
  return o.video == VideoChoice::window && clock == ClockMode::real;
}

std::unique_ptr<Frontend> NativeFaces::screen(Machine& machine, KeyFeed& keys, const PortOptions& o) {
  if (o.video != VideoChoice::window) return nullptr;
  frames_dir_ = o.headless.frames_dir;
  const bool limited = o.time_limit.has_value();
  return std::make_unique<LazyWindow>(machine, keys, o.window, [this, &machine, limited](const std::string& why) {
    fell_back_ = true;
    machine.say("no display (" + why + "); running headless" +
                (frames_dir_.empty() ? std::string(" (--frames=DIR writes the frames)")
                                     : ", frames go to " + frames_dir_ + "/"));
    if (!limited) machine.set_time_limit(static_cast<Time>(kHeadlessTimeLimit * kSecond));
  });
}

std::unique_ptr<AudioOutput> NativeFaces::sound_device(Machine& machine) {
  return std::make_unique<SdlAudioOutput>(kDeviceRate, [&machine] { machine.start_wall_clock(); },
                                          [&machine](const std::string& line) { machine.say(line); });
}

std::string NativeFaces::replace_program(const std::string& path, const std::vector<std::string>& args) {
  return replace_process(path, args);
}

void NativeFaces::after_run(Machine& machine, std::uint64_t frames_written) {
  if (fell_back_ && frames_written > 0) {
    machine.say(std::to_string(frames_written) + " frames written to " + frames_dir_ + "/");
  }
}

int native_main(int argc, char** argv, const ProgramInfo& program) {
  NativeFaces faces;
  return run_session(argc, argv, program, faces);
}

}  // namespace vpc
