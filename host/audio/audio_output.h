// Where the mixed sound is heard: the host's sound device (SDL's, on the
// real clock), opened when the first sound comes: a run that plays nothing
// opens no device. Files of the sound are sinks (host/sinks/).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vpc {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void play(const std::vector<std::int16_t>& stereo) = 0;
  virtual void finish() {}
  virtual std::string where() const = 0;
  virtual int rate() const = 0;  // frames a second
  // An output that opens, and learns its rate, only when the first sound
  // comes: open_for_sound() opens it then and gives the rate (0: no output).
  virtual bool opens_at_first_sound() const { return false; }
  virtual int open_for_sound() { return rate(); }
};

class SdlAudioOutput : public AudioOutput {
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
  bool opens_at_first_sound() const override { return true; }
  int open_for_sound() override;
  // Frames of what play() was given that the device has taken from the
  // queue so far (to measure latency).
  std::uint64_t frames_played() const;
  // Frames waiting in SDL's queue (0 while playing: the device ran dry).
  std::uint64_t frames_queued() const;
  // How often sound was dropped for being too far ahead.
  std::uint64_t drops() const { return drops_; }

 private:
  bool open_device();
  int rate_;
  std::function<void()> on_stall_;
  std::function<void(const std::string&)> notice_;
  std::uint32_t device_ = 0;
  bool tried_ = false;
  std::uint32_t lead_bytes_ = 0;
  std::uint32_t max_queued_bytes_ = 0;
  std::atomic<std::uint64_t> stream_frames_ = 0;
  std::uint64_t drops_ = 0;  // given to play() so far
};

}  // namespace vpc
