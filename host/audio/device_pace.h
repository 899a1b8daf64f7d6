// How fast a sound device really takes its frames, by the host's clock,
// and so how many frames to make of each frame of sound to keep what waits
// for it near an aim: the device's rate over the last seconds (from the
// buffers it took and when), times a small pull of what it kept at the
// least towards the aim. The device's thread tells it what it took; the
// thread that feeds the device asks for the ratio (rate_follower.h).
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "pc/core/time.h"

namespace vpc {

class DevicePace {
 public:
  // The rate measured over this long at the most, and first after this.
  static constexpr Time kSpan = 8 * kSecond;
  static constexpr Time kFirstSpan = kSecond / 4;
  // What is kept over or under the aim is made up over this long; the
  // pull is never more than kMostPull of the rate.
  static constexpr Time kSettle = 2 * kSecond;
  static constexpr double kMostPull = 0.005;
  // A buffer that comes this long after the one before follows a stop (the
  // process or the device held, a suspended machine): the time between is
  // no measure of the device, so the measure starts again from it.
  static constexpr Time kStop = kSecond / 4;

  // `rate`: the frames a second the device was opened at; `aim`: the
  // frames it should find left, at the least, after it took a buffer.
  DevicePace(int rate, std::size_t aim) : rate_(rate), aim_(static_cast<double>(aim)), measured_(rate) {}

  // Device's thread: a buffer of `frames` taken at host time `at`.
  void took(Time at, std::size_t frames);
  // Device's thread: the least left after a buffer, lately.
  void kept_at_least(std::size_t frames) { least_.store(static_cast<double>(frames), std::memory_order_relaxed); }

  // Any thread: the frames a second the device takes, as measured so far
  // (the rate it was opened at before).
  double measured_rate() const { return measured_.load(std::memory_order_relaxed); }
  // Any thread: output frames to make for each frame at the opened rate.
  double ratio() const;

 private:
  struct Mark {
    Time at;
    std::uint64_t taken;
  };
  int rate_;
  double aim_;
  // The device's thread's: what it took, and marks of it a quarter second apart.
  std::uint64_t taken_ = 0;
  Time last_at_ = 0;
  std::array<Mark, kSpan / kFirstSpan + 1> marks_{};
  std::size_t first_ = 0, count_ = 0;
  std::atomic<double> measured_;
  std::atomic<double> least_{-1};  // none yet
};

}  // namespace vpc
