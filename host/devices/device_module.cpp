#include "host/devices/device_module.h"

#include "host/audio/first_sound_device.h"
#include "host/util/shared_module.h"

namespace vpc {

namespace {

// The module, opened at the first call; nothing when it cannot be, with
// the reason in `why`.
const DeviceModule* device_module(std::string& why) {
#ifdef _WIN32
  (void)why;
  return qz_device_module();  // linked in: SDL's DLL comes with the program either way
#else
  static std::string error;
  static const DeviceModule* module = []() -> const DeviceModule* {
    using Entry = const DeviceModule* (*)();
    std::string problem;
    auto entry = reinterpret_cast<Entry>(module_entry("libqz_devices.so", "qz_device_module", problem));
    if (!entry) {
      error = "the device module " + problem;
      return nullptr;
    }
    return entry();
  }();
  if (!module) why = error;
  return module;
#endif
}

}  // namespace

std::unique_ptr<Frontend> open_module_window(Machine& machine, KeyFeed& keys, const WindowOptions& options,
                                             std::int64_t first_frame, std::string& error) {
  const DeviceModule* module = device_module(error);
  return module ? module->open_window(machine, keys, options, first_frame, error) : nullptr;
}

std::unique_ptr<SoundDevice> module_sound_device(int rate, std::function<void()> on_stall,
                                                 std::function<void(const std::string&)> notice) {
  auto make = [rate, on_stall, notice](std::string& why) -> std::unique_ptr<SoundDevice> {
    const DeviceModule* module = device_module(why);
    return module ? module->sound_device(rate, on_stall, notice) : nullptr;
  };
  return sound_device_at_first_sound(rate, make, notice);
}

}  // namespace vpc
