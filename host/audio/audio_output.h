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

#include "host/audio/frame_ring.h"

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

// The host's sound device, opened when the first sound comes; with what it
// took so far, to measure it.
class SoundDevice : public AudioOutput {
 public:
  bool opens_at_first_sound() const override { return true; }
  // Frames of what play() was given that the device has taken or passed
  // over so far.
  virtual std::uint64_t frames_played() const = 0;
  // Frames given and not taken yet.
  virtual std::uint64_t frames_queued() const = 0;
  // How often sound was passed over: not needed, or no room for it.
  virtual std::uint64_t drops() const = 0;
  // How often the device, once playing, found too little (or was given
  // silence for a queue about to run dry).
  virtual std::uint64_t underruns() const = 0;
};

// The device on the host's system: a PulseAudio server's when one answers
// (and SDL_AUDIODRIVER names no other), else SDL's.
std::unique_ptr<SoundDevice> system_sound_device(int rate, std::function<void()> on_stall,
                                                 std::function<void(const std::string&)> notice);

// The device pulls its buffers from a ring the main thread fills: no lock
// between the two, and neither wakes the other. The ring is kept just full
// enough: what the device never needed in the last second is passed over
// (a device slower than the host's clock, a stall caught up with), and a
// ring about to run dry gets a little silence first (a device faster than
// the host's clock, a host that stalled).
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
  std::uint64_t frames_played() const override { return ring_.read() + lost_.load(std::memory_order_relaxed); }
  std::uint64_t frames_queued() const override { return ring_.queued(); }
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
  // The device's thread's: the least left in the ring after a buffer was
  // taken, since `watched_` frames ago; whether the stream has begun.
  std::size_t least_left_ = 0;
  std::size_t watched_ = 0;
  bool started_ = false;
  std::atomic<std::uint64_t> lost_{0}, drops_{0}, underruns_{0};
};

}  // namespace vpc
