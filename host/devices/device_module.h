// The window and the sound device live in a module of their own,
// libqz_devices.so beside the program, with SDL's, PulseAudio's and Xlib's
// libraries behind it: a headless run, or --version, never loads them. The
// module is opened when a window is first opened or a sound first played.
// On Windows the devices are part of the program.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/audio/audio_output.h"
#include "host/util/problem.h"
#include "host/video/frontend.h"
#include "host/video/sdl_window.h"

namespace vpc {

class KeyFeed;
class Machine;

// What the module offers: the window, its next frame numbered
// `first_frame` as the hash log counts them (or why no display can be
// opened), and the system's sound device, chosen when called
// (choose_system_sound_device()).
struct DeviceModule {
  Result<std::unique_ptr<Frontend>> (*open_window)(Machine& machine, KeyFeed& keys, const WindowOptions& options,
                                                   std::int64_t first_frame);
  std::unique_ptr<SoundDevice> (*sound_device)(int rate, std::function<void()> on_stall,
                                               std::function<void(const std::string&)> notice);
};

// The module's window, or why there is none (no display, or no module).
Result<std::unique_ptr<Frontend>> open_module_window(Machine& machine, KeyFeed& keys, const WindowOptions& options,
                                                     std::int64_t first_frame);

// The module's sound device, made when the first sound comes (so a run
// that plays nothing loads no module); without the module the run plays
// silently and `notice` is told why.
std::unique_ptr<SoundDevice> module_sound_device(int rate, std::function<void()> on_stall,
                                                 std::function<void(const std::string&)> notice);

}  // namespace vpc

// The module's one entry point.
extern "C" const vpc::DeviceModule* qz_device_module();
