#include "host/devices/device_module.h"

#include "host/util/shared_module.h"

namespace vpc {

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

std::unique_ptr<Frontend> open_module_window(Machine& machine, KeyFeed& keys, const WindowOptions& options,
                                             std::int64_t first_frame, std::string& error) {
  const DeviceModule* module = device_module(error);
  return module ? module->open_window(machine, keys, options, first_frame, error) : nullptr;
}

namespace {

class ModuleSoundDevice : public SoundDevice {
 public:
  ModuleSoundDevice(int rate, std::function<void()> on_stall, std::function<void(const std::string&)> notice)
      : rate_(rate), on_stall_(std::move(on_stall)), notice_(std::move(notice)) {}
  void play(const std::vector<std::int16_t>& stereo) override {
    if (device_) device_->play(stereo);
  }
  void finish() override {
    if (device_) device_->finish();
  }
  std::string where() const override { return device_ ? device_->where() : "the sound device"; }
  int rate() const override { return device_ ? device_->rate() : rate_; }
  int open_for_sound() override {
    if (!tried_) {
      tried_ = true;
      std::string why;
      if (const DeviceModule* module = device_module(why)) {
        device_ = module->sound_device(rate_, on_stall_, notice_);
      } else if (notice_) {
        notice_("no sound device (" + why + "); playing silently");
      }
    }
    return device_ ? device_->open_for_sound() : 0;
  }
  std::uint64_t frames_played() const override { return device_ ? device_->frames_played() : 0; }
  std::uint64_t frames_queued() const override { return device_ ? device_->frames_queued() : 0; }
  std::uint64_t drops() const override { return device_ ? device_->drops() : 0; }
  std::uint64_t underruns() const override { return device_ ? device_->underruns() : 0; }

 private:
  int rate_;
  std::function<void()> on_stall_;
  std::function<void(const std::string&)> notice_;
  bool tried_ = false;
  std::unique_ptr<SoundDevice> device_;
};

}  // namespace

std::unique_ptr<SoundDevice> module_sound_device(int rate, std::function<void()> on_stall,
                                                 std::function<void(const std::string&)> notice) {
  return std::make_unique<ModuleSoundDevice>(rate, std::move(on_stall), std::move(notice));
}

}  // namespace vpc
