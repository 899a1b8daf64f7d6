// The device module's entry point: SDL's window and the system's sound
// device behind the module's interface.
#include "host/audio/sdl_audio_output.h"
#include "host/devices/device_module.h"

namespace vpc {
namespace {

std::unique_ptr<Frontend> open_window(Machine& machine, KeyFeed& keys, const WindowOptions& options,
                                      std::string& error) {
  return SdlWindowFrontend::open(machine, keys, options, error);
}

constexpr DeviceModule kModule{open_window, system_sound_device};

}  // namespace
}  // namespace vpc

extern "C" const vpc::DeviceModule* qz_device_module() { return &vpc::kModule; }
