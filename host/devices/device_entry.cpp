// The device module's entry point: SDL's window and the system's sound
// device behind the module's interface.
#include "host/audio/sdl_audio_output.h"
#include "host/devices/device_module.h"

namespace vpc {
namespace {

Result<std::unique_ptr<Frontend>> open_window(Machine& machine, KeyFeed& keys, const WindowOptions& options,
                                              std::int64_t first_frame) {
  auto window = SdlWindowFrontend::open(machine, keys, options);
  if (!window) return Failure{window.why()};
  (*window)->count_frames_from(first_frame);
  return std::unique_ptr<Frontend>(std::move(*window));
}

constexpr DeviceModule kModule{open_window, choose_system_sound_device};

}  // namespace
}  // namespace vpc

extern "C" const vpc::DeviceModule* qz_device_module() { return &vpc::kModule; }
