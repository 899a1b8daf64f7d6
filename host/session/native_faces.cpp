#include "host/session/native_faces.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>

#include "host/devices/device_module.h"
#include "host/session/chain_command.h"
#include "host/session/outputs/frames_output.h"
#include "host/util/paths.h"
#include "host/util/port_files.h"
#include "host/util/process.h"
#include "host/video/lazy_window.h"
#include "pc/machine.h"

namespace vpc {

namespace {
constexpr int kDeviceRate = 48000;  // asked of the sound device, which may choose its own
}  // namespace

ClockMode NativeFaces::default_clock(const PortOptions& o) const {
  return o.video.video == VideoChoice::window ? ClockMode::real : ClockMode::virtual_time;
}

bool NativeFaces::sound_device_by_default(const PortOptions& o, ClockMode clock) const {
  return o.video.video == VideoChoice::window && clock == ClockMode::real;
}

std::unique_ptr<Frontend> NativeFaces::screen(Machine& machine, KeyFeed& keys, const PortOptions& o) {
  machine_ = &machine;
  chain_ = o.chain.command;
  if (o.video.video != VideoChoice::window) return nullptr;
  frames_dir_ = o.outputs.get<FramesChoice>().folder;
  output_asked_ = !run_outputs(o).empty();
  const bool limited = o.run.time_limit.has_value();
  const WindowOptions options = o.video.window;
  auto open = [&machine, &keys, options](std::string& error) {
    return open_module_window(machine, keys, options, error);
  };
  return std::make_unique<LazyWindow>(machine, open, [this, &machine, limited](const std::string& why) {
    no_display(machine, why, limited);
  });
}

// No window: the run goes on headless, unless nothing of it could be seen,
// heard or kept.
void NativeFaces::no_display(Machine& machine, const std::string& why, bool limited) {
  fell_back_ = true;
  if (!output_asked_) {
    probing_sound_ = true;
    const bool heard = device_ && device_->open_for_sound() > 0;
    probing_sound_ = false;
    if (!heard) {
      machine.fail("no display (" + why + ") and no sound device: nothing to see or hear, so the run ends "
                   "(--video=headless runs anyway; --record=FILE.mkv makes a video)");
      return;
    }
  }
  machine.say("no display (" + why + "); running headless" +
              (frames_dir_.empty() ? std::string(" (--frames=DIR writes the frames)")
                                   : ", frames go to " + frames_dir_ + "/"));
  if (!limited) machine.set_time_limit(static_cast<Time>(kHeadlessTimeLimit * kSecond));
}

std::unique_ptr<AudioOutput> NativeFaces::sound_device(Machine& machine) {
  auto device = module_sound_device(kDeviceRate, [&machine] { machine.start_wall_clock(); },
                                    [this, &machine](const std::string& line) {
                                      if (!probing_sound_) machine.say(line);
                                    });
  device_ = device.get();
  return device;
}

// `args`: the program's name as it was asked for, then the launch arguments.
std::string NativeFaces::replace_program(const std::string& path, const std::vector<std::string>& args) {
  const std::string name = args.empty() ? path : args[0];
  if (chain_.empty()) {
    if (!is_dos_executable(path)) return replace_process(path, args);
    // Said as it stands; the machine keeps the first line it fails with.
    const std::string line = name + " is a DOS program; set --chain to start it, for example in a DOS emulator";
    if (machine_) machine_->fail(line);
    return line;
  }
  std::string why;
  const auto words = split_command(chain_, why);  // checked with the options already
  if (!words) return why;
  char here[4096];
  const std::string dir = ::getcwd(here, sizeof here) ? here : ".";
  const std::vector<std::string> launch(args.begin() + (args.empty() ? 0 : 1), args.end());
  const std::vector<std::string> command = expand_command(*words, absolute_path(path), dir, launch);
  const std::string failed = search_and_replace_process(command);
  if (machine_) machine_->fail("cannot start " + command[0] + ": " + failed);
  return failed;
}

void NativeFaces::after_run(Machine& machine, std::uint64_t frames_written) {
  if (fell_back_ && frames_written > 0) {
    machine.say(std::to_string(frames_written) + " frames written to " + frames_dir_ + "/");
  }
}

bool is_dos_executable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[0x40] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const std::streamsize got = in.gcount();
  if (got < 2 || header[0] != 'M' || header[1] != 'Z') return false;
  if (got < static_cast<std::streamsize>(sizeof header)) return true;
  const std::uint32_t pe_at = header[0x3C] | header[0x3D] << 8 | header[0x3E] << 16 |
                              static_cast<std::uint32_t>(header[0x3F]) << 24;
  char pe[4] = {};
  in.clear();
  in.seekg(pe_at);
  in.read(pe, 4);
  return !(in.gcount() == 4 && std::memcmp(pe, "PE\0\0", 4) == 0);
}

int native_main(int argc, char** argv, const ProgramInfo& program) {
  open_closed_standard_descriptors();  // before any file takes their numbers
  note_start_signals();  // before the session catches any
  NativeFaces faces;
  return run_session(argc, argv, program, faces);
}

}  // namespace vpc
