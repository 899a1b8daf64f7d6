// The devices of the device module (host/devices/device_module.h): SDL's
// sound device, and the system's choice between it and the PulseAudio
// server's own client. The programs reach them through the module only.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_output.h"
#include "host/audio/device_pace.h"
#include "host/audio/frame_ring.h"
#include "host/audio/rate_follower.h"

namespace vpc {

// The device on the host's system: a PulseAudio server's when one answers
// (and SDL_AUDIODRIVER names no other), else SDL's; chosen now, or at the
// first sound.
std::unique_ptr<SoundDevice> choose_system_sound_device(int rate, std::function<void()> on_stall,
                                                        std::function<void(const std::string&)> notice);
std::unique_ptr<SoundDevice> system_sound_device(int rate, std::function<void()> on_stall,
                                                 std::function<void(const std::string&)> notice);

// The device pulls its buffers from a ring the main thread fills: no lock
// between the two, and neither wakes the other. The ring is filled at the
// rate the device really takes it (device_pace.h, rate_follower.h), so it
// stays just full enough; what the device never needed in the last second
// beyond that is passed over (a stall caught up with), and a ring about to
// run dry gets a little silence first (a host that stalled).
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
  // (The few frames the follower holds are neither.)
  std::uint64_t frames_played() const override;
  std::uint64_t frames_queued() const override;
  std::uint64_t drops() const override { return drops_.load(std::memory_order_relaxed); }
  std::uint64_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }

 private:
  void fill(std::uint8_t* out, int bytes);
  bool open_device();
  int rate_;
  std::function<void()> on_stall_;
  std::function<void(const std::string&)> notice_;
  std::uint32_t device_ = 0;
  bool tried_ = false;
  FrameRing ring_;
  std::unique_ptr<DevicePace> pace_;  // made as the device opens, at its rate
  // The main thread's: the stream at the device's pace, made from the
  // frames given (counted for the other threads with what it holds).
  RateFollower follower_;
  std::vector<std::int16_t> paced_;
  std::atomic<std::uint64_t> given_{0};
  std::atomic<std::size_t> last_given_{0};  // the ring's frames of the latest hand-over
  std::atomic<double> held_{0};
  std::atomic<double> ratio_{1};  // the latest the pace asked for
  // The device's thread's: the least left in the ring after a buffer was
  // taken, since `watched_` frames ago; whether the stream has begun.
  std::size_t least_left_ = 0;
  std::size_t watched_ = 0;
  bool started_ = false;
  std::atomic<std::uint64_t> drops_{0}, underruns_{0};
};

}  // namespace vpc
