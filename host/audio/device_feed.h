// What a sound device that pulls its buffers on a thread of its own plays
// (SDL's, host/audio/sdl_audio_output.h): a ring the main thread fills and
// the device's thread empties, with no lock between the two and neither
// waking the other. The ring is filled at the rate the device really
// takes it (device_pace.h, rate_follower.h), so it stays just full enough;
// what the device never needed in the last second beyond that is passed
// over (a stall caught up with), and a ring about to run dry gets a little
// silence first (a host that stalled). No system call here: the device's
// thread says when it takes a buffer.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/audio/device_pace.h"
#include "host/audio/frame_ring.h"
#include "host/audio/rate_follower.h"
#include "pc/core/time.h"

namespace vpc {

class DeviceFeed {
 public:
  static constexpr Time kLeastLeft = 2 * kMillisecond;  // kept in the ring after a buffer, at the least
  static constexpr Time kAim = 8 * kMillisecond;        // what the pace aims to keep there
  static constexpr Time kSlack = 8 * kMillisecond;      // more than that over the aim, a second long, is passed over
  static constexpr Time kMostKept = 60 * kMillisecond;  // more than that is passed over at once

  // `rate`: the device's frames a second.
  explicit DeviceFeed(int rate);

  // Main thread: interleaved stereo frames at the device's opened rate.
  void give(const std::vector<std::int16_t>& stereo);
  // Device's thread: a buffer of `frames` stereo frames taken at host time `now`.
  void fill(std::int16_t* out, std::size_t frames, Time now);

  // Any thread, in frames given (the few the follower holds are neither).
  std::uint64_t frames_played() const;
  std::uint64_t frames_queued() const;
  std::uint64_t drops() const { return drops_.load(std::memory_order_relaxed); }
  std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
  double measured_rate() const { return pace_.measured_rate(); }

 private:
  std::size_t frames_in(Time t) const { return static_cast<std::size_t>(t * rate_ / kSecond); }
  int rate_;
  FrameRing ring_;
  DevicePace pace_;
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
