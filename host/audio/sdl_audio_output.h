// The devices of the device module (host/devices/device_module.h): SDL's
// sound device, and the system's choice between it and the PulseAudio
// server's own client. The programs reach them through the module only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_output.h"
#include "host/audio/device_feed.h"

namespace vpc {

// The device on the host's system: a PulseAudio server's when one answers
// (and SDL_AUDIODRIVER names no other), else SDL's; chosen now, or at the
// first sound.
std::unique_ptr<SoundDevice> choose_system_sound_device(int rate, std::function<void()> on_stall,
                                                        std::function<void(const std::string&)> notice);
std::unique_ptr<SoundDevice> system_sound_device(int rate, std::function<void()> on_stall,
                                                 std::function<void(const std::string&)> notice);

// SDL's device, which pulls its buffers on a thread of its own from the
// feed the main thread fills (device_feed.h).
class SdlAudioOutput : public SoundDevice {
 public:
  // The device opens when the mixer first has a sound for it
  // (open_for_sound); `on_stall` is told when that took the host a while,
  // `notice` when no device opens.
  // It plays at its own rate (`rate` is asked for), so SDL converts nothing.
  SdlAudioOutput(int rate, std::function<void()> on_stall, std::function<void(const std::string&)> notice);
  ~SdlAudioOutput() override;
  void play(const std::vector<std::int16_t>& stereo) override;
  std::string where() const override { return "the sound device"; }
  int rate() const override { return rate_; }  // the device's once it is open
  // Opens the device if that was not tried yet; its rate, or 0 without one.
  int open_for_sound() override;
  std::uint64_t frames_played() const override { return feed_ ? feed_->frames_played() : 0; }
  std::uint64_t frames_queued() const override { return feed_ ? feed_->frames_queued() : 0; }
  std::uint64_t drops() const override { return feed_ ? feed_->drops() : 0; }
  std::uint64_t underruns() const override { return feed_ ? feed_->underruns() : 0; }

 private:
  bool open_device();
  int rate_;
  std::function<void()> on_stall_;
  std::function<void(const std::string&)> notice_;
  std::uint32_t device_ = 0;
  bool tried_ = false;
  std::unique_ptr<DeviceFeed> feed_;  // made as the device opens, at its rate
};

}  // namespace vpc
