// The sound device's pace: its real rate measured from the buffers it
// takes, the queue kept near its aim by asking for a little more or less,
// and the stream stretched to that rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "host/audio/device_pace.h"
#include "host/audio/rate_follower.h"

namespace {

using vpc::kMillisecond;
using vpc::kSecond;
using vpc::Time;

std::vector<std::int16_t> sine(double hz, int rate, std::size_t frames, double amplitude = 16000) {
  std::vector<std::int16_t> v;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto s = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
    v.push_back(s);
    v.push_back(static_cast<std::int16_t>(-s));
  }
  return v;
}

std::vector<std::int16_t> follow(const std::vector<std::int16_t>& in, double ratio, std::size_t block) {
  vpc::RateFollower follower;
  std::vector<std::int16_t> out;
  for (std::size_t at = 0; at < in.size(); at += 2 * block) {
    follower.process(in.data() + at, std::min(block, (in.size() - at) / 2), ratio, out);
  }
  return out;
}

TEST(RateFollower, AtRatioOneTheSoundPassesUnchangedInAnyBlocks) {
  std::vector<std::int16_t> in;
  for (int i = 0; i < 3000; ++i) {
    in.push_back(static_cast<std::int16_t>((i * 7919) % 65536 - 32768));
    in.push_back(static_cast<std::int16_t>(i));
  }
  for (const std::size_t block : {1, 7, 686, 3000}) {
    const auto out = follow(in, 1.0, block);
    ASSERT_GE(out.size(), in.size() - 2 * vpc::RateFollower::kTaps) << block;
    ASSERT_LE(out.size(), in.size());
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], in[i]) << "block " << block << " sample " << i;
  }
}

// Output frame n is the input at n / ratio: a tone comes out at its pitch
// over the device's rate, clean to well below what anyone hears over it
// (60 dB down up to 5 kHz, 40 dB at 12 kHz), for devices slow and fast.
TEST(RateFollower, ATonesStretchedIsTheToneAtTheNewRate) {
  struct Case {
    double hz, ratio, worst_db;
  };
  for (const Case c : {Case{1000, 1.0137, -60}, Case{5000, 0.9954, -60}, Case{5000, 1.067, -60}, Case{12000, 1.0003, -40}}) {
    const auto in = sine(c.hz, 48000, 48000);
    const auto out = follow(in, c.ratio, 686);
    double error = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
      const double ideal = 16000 * std::sin(2 * std::numbers::pi * c.hz * (double(i) / c.ratio) / 48000);
      error += (out[2 * i] - ideal) * (out[2 * i] - ideal);
      ++n;
    }
    const double db = 10 * std::log10(error / double(n) / (16000.0 * 16000 / 2));
    EXPECT_LT(db, c.worst_db) << c.hz << " Hz at " << c.ratio;
    // As many frames as the ratio makes of them, to the filter's few held back.
    EXPECT_NEAR(double(out.size() / 2), 48000 * c.ratio, vpc::RateFollower::kTaps) << c.hz << " Hz at " << c.ratio;
  }
}

// A device taking its buffers at its own rate, a little late at times, as a
// driver that sleeps whole milliseconds does (1024 frames each 21 ms:
// 48762 a second, not 48000), fed at 70 refreshes a second with what the
// ratio asks for; the queue is looked at as the device takes a buffer.
struct Feed {
  double device_rate;
  Time lateness;  // each buffer's, at the most, varying
  int seconds = 30;
};

struct Kept {
  double least_after_start = 1e9, most_after_start = 0;  // left after a buffer, frames
  double measured_rate = 0;
};

Kept run_feed(const Feed& f) {
  constexpr int kRate = 48000, kBuffer = 1024;
  const std::size_t aim = 8 * kRate / 1000, least = 2 * kRate / 1000;
  vpc::DevicePace pace(kRate, aim);
  const Time buffer_time = static_cast<Time>(kBuffer * double(kSecond) / f.device_rate);
  double queued = 0, made_fraction = 0;
  Time next_refresh = 0, next_buffer = buffer_time, watch_start = 0;
  double least_this_second = 1e9;
  Kept kept;
  std::uint32_t jitter = 12345;
  for (Time now = 0; now < f.seconds * kSecond;) {
    if (next_refresh <= next_buffer) {
      now = next_refresh;
      made_fraction += kRate / 70.0 * pace.ratio();
      const double whole = std::floor(made_fraction);
      queued += whole;
      made_fraction -= whole;
      next_refresh += kSecond / 70;
    } else {
      now = next_buffer;
      pace.took(now, kBuffer);
      // As the device's thread does: silence where the queue runs low.
      queued = std::max(queued - kBuffer, double(least));
      least_this_second = std::min(least_this_second, queued);
      if (now >= 3 * kSecond) {
        kept.least_after_start = std::min(kept.least_after_start, queued);
        kept.most_after_start = std::max(kept.most_after_start, queued);
      }
      if (now - watch_start >= kSecond) {
        pace.kept_at_least(static_cast<std::size_t>(least_this_second));
        least_this_second = 1e9;
        watch_start = now;
      }
      jitter = jitter * 1103515245 + 12345;
      next_buffer = now + buffer_time + static_cast<Time>((jitter >> 16) % 1000) * f.lateness / 1000;
    }
  }
  kept.measured_rate = pace.measured_rate();
  return kept;
}

TEST(DevicePace, TheQueueStaysNearItsAimOnDevicesFastAndSlowAndLate) {
  for (const Feed f : {Feed{48762, 0}, Feed{48762, kMillisecond / 2}, Feed{47990, kMillisecond / 4}, Feed{48000.0 * 1.067, 0},
                       Feed{48004.8, kMillisecond}}) {
    const Kept k = run_feed(f);
    // Lateness makes a device slower than its buffers say.
    const double real_rate = 1024 * double(kSecond) / (1024 * double(kSecond) / f.device_rate + f.lateness / 2.0);
    EXPECT_NEAR(k.measured_rate, real_rate, real_rate * 2e-4) << f.device_rate;
    // Never the silence of a dry queue (kept at 2 ms by it), nor a queue
    // that grows: at most a refresh's sound and half a buffer over the aim.
    EXPECT_GT(k.least_after_start, 2 * 48.0) << f.device_rate << " late " << f.lateness;
    EXPECT_LT(k.most_after_start, 8 * 48.0 + 48000 / 70.0 + 512) << f.device_rate << " late " << f.lateness;
  }
}

TEST(DevicePace, BeforeAQuarterSecondTheOpenedRateStandsAndThePullIsBounded) {
  vpc::DevicePace pace(48000, 288);
  EXPECT_DOUBLE_EQ(pace.ratio(), 1.0);
  pace.took(0, 1024);
  pace.took(10 * kMillisecond, 1024);  // a rate of 102400 if it were believed
  EXPECT_DOUBLE_EQ(pace.measured_rate(), 48000);
  pace.kept_at_least(144);  // 3 ms short, made up over 2 s
  EXPECT_DOUBLE_EQ(pace.ratio(), 1 + 144.0 / 96000);
  pace.kept_at_least(288 + 4800);  // 100 ms over: more than the most it may pull
  EXPECT_DOUBLE_EQ(pace.ratio(), 1 - vpc::DevicePace::kMostPull);
}

// A stop (the process suspended, the device held) is no slow device: the
// rate measured before stands, and is measured anew from the first buffer
// after it.
TEST(DevicePace, AStopIsNoSlowDevice) {
  constexpr Time kBuffer = kSecond * 1024 / 48000;
  for (const Time stop : {Time{kSecond}, 10 * kSecond}) {
    SCOPED_TRACE(stop / kSecond);
    vpc::DevicePace pace(48000, 288);
    Time at = 0;
    for (; at < 20 * kSecond; at += kBuffer) pace.took(at, 1024);
    at += stop;
    for (int i = 0; i < 50; ++i, at += kBuffer) {
      pace.took(at, 1024);
      EXPECT_NEAR(pace.measured_rate(), 48000, 48) << "buffer " << i << " after the stop";
    }
  }
}

}  // namespace
