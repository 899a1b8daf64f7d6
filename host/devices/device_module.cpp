/*
 * Reaches the table of device functions and passes window and sound requests through it. Both
 * public functions go through device_module(), so a module that cannot be had turns into a Failure
 * with its reason: for the window at once, for sound when the first sound asks for the device.
 */
#include "host/devices/device_module.h"

#include "host/audio/first_sound_device.h"
#include "host/util/shared_module.h"

namespace vpc {

namespace {

// The module, opened at the first call, or why it cannot be.
Result<const DeviceModule*> device_module() {
#ifdef _WIN32
  return qz_device_module();  // linked in: SDL's DLL comes with the program either way
#else
  // The static keeps the first outcome, a failure included: a module that did not load is not
  // tried again.
  static const Result<const DeviceModule*> module = []() -> Result<const DeviceModule*> {
    using Entry = const DeviceModule* (*)();
    const auto entry = module_entry("libqz_devices.so", "qz_device_module");
    if (!entry) return Failure{"the device module " + entry.why()};
    return reinterpret_cast<Entry>(*entry)();
  }();
  return module;
#endif
}

}  // namespace

Result<std::unique_ptr<Frontend>> open_module_window(Machine& machine, KeyFeed& keys, const WindowOptions& options,
                                                     std::int64_t first_frame) {
  const auto module = device_module();
  if (!module) return Failure{module.why()};
  return (*module)->open_window(machine, keys, options, first_frame);
}

std::unique_ptr<SoundDevice> module_sound_device(int rate, std::function<void()> on_stall,
                                                 std::function<void(const std::string&)> notice) {
  // Captures by value, as it runs after this function has returned.
  auto make = [rate, on_stall, notice]() -> Result<std::unique_ptr<SoundDevice>> {
    const auto module = device_module();
    if (!module) return Failure{module.why()};
    return (*module)->sound_device(rate, on_stall, notice);
  };
  return sound_device_at_first_sound(rate, make, notice);
}

}  // namespace vpc
