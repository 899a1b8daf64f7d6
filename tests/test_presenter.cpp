// Which machine frame each display refresh shows, for the displays users
// have, against the machine's 70.086 Hz: taken from the rule (the newest
// frame complete a fixed latency before the refresh) and from what the
// eye would see (skips spread evenly, every program picture on screen for
// about its own time).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host/video/presenter.h"
#include "host/video/refresh_timeline.h"

namespace vpc {
namespace {

constexpr double kMachineHz = 70.086;
constexpr Time kLatency = 4 * kMillisecond;
constexpr double kSeconds = 10;

Time machine_frame_time(std::int64_t n) { return static_cast<Time>(std::llround(n * kSecond / kMachineHz)); }

std::vector<Time> machine_frames() {
  std::vector<Time> done;
  for (std::int64_t n = 0; machine_frame_time(n) < kSeconds * kSecond; ++n) done.push_back(machine_frame_time(n));
  return done;
}

// A display at `hz`, its refreshes at a phase of their own.
std::vector<Time> refreshes_at(double hz) {
  std::vector<Time> r;
  for (std::int64_t n = 0;; ++n) {
    const Time t = 3'300 * kMicrosecond + static_cast<Time>(std::llround(n * kSecond / hz));
    if (t >= kSeconds * kSecond) return r;
    r.push_back(t);
  }
}

struct Display {
  const char* name;
  double hz;
};

class PresenterAtRate : public ::testing::TestWithParam<Display> {};

TEST_P(PresenterAtRate, ShowsTheNewestFrameAtTheLatencyWithTheRepeatsAndSkipsSpreadEvenly) {
  const double hz = GetParam().hz;
  const auto frames = machine_frames();
  const auto refreshes = refreshes_at(hz);
  const auto shown = present_frames(frames, refreshes, kLatency);
  ASSERT_EQ(shown.size(), refreshes.size());

  std::map<std::int64_t, int> times_shown;
  for (std::size_t j = 0; j < refreshes.size(); ++j) {
    // The newest frame complete by the deadline, worked out from the
    // frames' own times.
    const auto complete = std::upper_bound(frames.begin(), frames.end(), refreshes[j] - kLatency) - frames.begin();
    ASSERT_EQ(shown[j], complete - 1) << "refresh " << j;
    if (j > 0) {
      ASSERT_GE(shown[j], shown[j - 1]);
    }
    if (shown[j] >= 0) ++times_shown[shown[j]];
  }
  const std::int64_t first = times_shown.begin()->first, last = times_shown.rbegin()->first;
  if (hz < kMachineHz) {
    // Skips at an even spread: never closer than the beat allows (at
    // 60 Hz, a skip every 7th frame, never two within 6).
    const auto min_gap = static_cast<std::int64_t>(kMachineHz / (kMachineHz - hz));
    std::int64_t previous_skip = -1000;
    int skipped = 0;
    for (std::int64_t n = first; n <= last; ++n) {
      if (times_shown.count(n)) continue;
      EXPECT_GE(n - previous_skip, min_gap) << "frame " << n;
      previous_skip = n;
      ++skipped;
    }
    // In each 70 frames, 70 * hz / 70.086 of them shown (60 of 70 at 60 Hz).
    const double per_70 = 70.0 * (last - first + 1 - skipped) / (last - first + 1);
    EXPECT_NEAR(per_70, 70.0 * hz / kMachineHz, 0.1);
    for (std::int64_t n = first + 70; n + 70 <= last; n += 70) {
      int in_window = 0;
      for (std::int64_t k = n; k < n + 70; ++k) in_window += times_shown.count(k) ? 1 : 0;
      EXPECT_NEAR(in_window, 70.0 * hz / kMachineHz, 1.0) << "frames from " << n;
    }
  } else {
    // Each frame held for the refreshes that fall on it: as even as the
    // ratio lets it be, one more or one fewer.
    const int fewest = static_cast<int>(std::floor(hz / kMachineHz)), most = static_cast<int>(std::ceil(hz / kMachineHz));
    for (std::int64_t n = first + 1; n < last; ++n) {
      ASSERT_TRUE(times_shown.count(n)) << "frame " << n << " never shown";
      EXPECT_GE(times_shown[n], std::max(1, fewest)) << "frame " << n;
      EXPECT_LE(times_shown[n], most) << "frame " << n;
      if (hz >= 120) {
        EXPECT_LE(times_shown[n], 3);
      }
    }
  }
}

// The programs' pictures (a new one every 21 or 16 ticks of 1/256 s, shown
// from the first machine frame at or after its time) and the fades' 70 Hz
// steps: at every rate each picture of a scene reaches the screen, in
// order, for its own time give or take one refresh.
TEST_P(PresenterAtRate, EveryProgramPictureIsOnScreenForItsOwnTimeWithinARefresh) {
  const double hz = GetParam().hz;
  const auto frames = machine_frames();
  const auto refreshes = refreshes_at(hz);
  const auto shown = present_frames(frames, refreshes, kLatency);
  const Time refresh_period = static_cast<Time>(kSecond / hz);
  for (const int ticks : {21, 16}) {
    // The picture each machine frame shows.
    std::vector<int> picture(frames.size());
    for (std::size_t n = 0; n < frames.size(); ++n) {
      picture[n] = static_cast<int>(frames[n] * 256 / (static_cast<Time>(ticks) * kSecond));
    }
    std::map<int, Time> on_screen;  // picture -> refreshes it was shown for, in time
    int previous = -1;
    for (std::size_t j = 0; j + 1 < refreshes.size(); ++j) {
      if (shown[j] < 0) continue;
      const int p = picture[static_cast<std::size_t>(shown[j])];
      ASSERT_GE(p, previous);
      if (previous >= 0) {
        ASSERT_LE(p, previous + 1) << "a picture was never shown, at " << ticks << " ticks";
      }
      previous = p;
      on_screen[p] += refreshes[j + 1] - refreshes[j];
    }
    for (const auto& [p, time] : on_screen) {
      if (p == on_screen.begin()->first || p == on_screen.rbegin()->first) continue;
      // Its time in machine frames, as the machine shows it.
      const auto begins = std::find(picture.begin(), picture.end(), p) - picture.begin();
      const auto ends = std::find(picture.begin(), picture.end(), p + 1) - picture.begin();
      const Time ideal = frames[static_cast<std::size_t>(ends)] - frames[static_cast<std::size_t>(begins)];
      EXPECT_NEAR(static_cast<double>(time), static_cast<double>(ideal), refresh_period + kMicrosecond)
          << "picture " << p << " at " << ticks << " ticks";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, PresenterAtRate,
                         ::testing::Values(Display{"50Hz", 50}, Display{"59_94Hz", 59.94}, Display{"60Hz", 60},
                                           Display{"75Hz", 75}, Display{"120Hz", 120}, Display{"144Hz", 144},
                                           Display{"165Hz", 165}),
                         [](const auto& info) { return std::string(info.param.name); });

// A display that refreshes when asked: each frame at its own time plus
// the latency, each once.
TEST(Presenter, AVariableRefreshDisplayShowsEachFrameOnceAtItsOwnTime) {
  const auto frames = machine_frames();
  std::vector<Time> asked;
  for (const Time t : frames) asked.push_back(t + kLatency);
  const auto shown = present_frames(frames, asked, kLatency);
  for (std::size_t n = 0; n < frames.size(); ++n) ASSERT_EQ(shown[n], static_cast<std::int64_t>(n));
}

// A frame that comes late (the machine behind its time) is shown at the
// first refresh after it, and the refreshes before it keep the frame
// before; the frames never go back.
TEST(Presenter, ALateFrameWaitsForTheNextRefreshAndNothingGoesBack) {
  FramePicker picker(kLatency);
  EXPECT_FALSE(picker.pick(10 * kMillisecond));  // nothing made yet
  picker.add({0, 0, 0});
  picker.add({1, 14 * kMillisecond, 1});
  EXPECT_EQ(picker.pick(17 * kMillisecond)->number, 0);  // frame 1 not complete 4 ms before
  EXPECT_EQ(picker.pick(18 * kMillisecond)->number, 1);
  picker.add({2, 30 * kMillisecond, 0});
  EXPECT_EQ(picker.pick(20 * kMillisecond)->number, 1);  // an early refresh time never brings back frame 0
  EXPECT_EQ(picker.pick(35 * kMillisecond)->number, 2);
}

// The refreshes fitted from reports with jitter, and some lost: the fit's
// times stay within a fraction of a millisecond of the display's.
TEST(RefreshTimeline, FitsASteadyPeriodThroughJitterAndLostReports) {
  RefreshTimeline timeline;
  const double period = kSecond / 59.951;
  const Time start = 123 * kSecond;
  for (std::int64_t n = 0; n < 200; ++n) {
    if (n % 7 == 3) continue;  // reports that never came
    const Time jitter = ((n * 7919) % 11 - 5) * 60 * kMicrosecond;
    timeline.add(1000 + n, start + static_cast<Time>(n * period) + jitter);
  }
  ASSERT_TRUE(timeline.known());
  EXPECT_NEAR(static_cast<double>(timeline.period()), period, 5 * kMicrosecond);
  for (const std::int64_t n : {199, 210, 260}) {
    EXPECT_NEAR(static_cast<double>(timeline.time_of(1000 + n)), start + n * period, 300 * kMicrosecond) << n;
  }
  const Time between = start + static_cast<Time>(205.5 * period);
  EXPECT_EQ(timeline.count_at_or_after(between), 1000 + 206);
  EXPECT_EQ(timeline.count_at_or_after(timeline.time_of(1206)), 1206);

  // A counter that starts again (another screen) starts the fit again.
  timeline.add(5, start + 300 * kSecond);
  EXPECT_FALSE(timeline.known());
}

// Presents that came back at refreshes, uncounted: a refresh with no
// present in it still counts, a second present in one refresh is not
// another, and the fit is the display's, from the nominal rate's guess
// at the start to the fitted period after.
TEST(RefreshTimeline, CountsPresentsThatCameBackAtTheRefreshes) {
  RefreshTimeline timeline;
  const double period = kSecond / 143.86;
  const Time start = 40 * kSecond;
  auto at = [&](std::int64_t n) {
    return start + static_cast<Time>(n * period) + ((n * 7919) % 9 - 4) * 100 * kMicrosecond;
  };
  for (std::int64_t n = 0; n < 300; ++n) {
    if (n % 5 == 2 || n == 1) continue;  // nothing new to show at these refreshes (the first of them early on)
    timeline.add_uncounted(at(n), kSecond / 144);
    if (n % 11 == 0) timeline.add_uncounted(at(n) + 2 * kMillisecond, kSecond / 144);  // the same refresh
  }
  ASSERT_TRUE(timeline.known());
  EXPECT_NEAR(static_cast<double>(timeline.period()), period, 5 * kMicrosecond);
  // The first present counts 1, so refresh n counts n + 1.
  for (const std::int64_t n : {150, 299, 330}) {
    EXPECT_NEAR(static_cast<double>(timeline.time_of(n + 1)), start + n * period, 500 * kMicrosecond) << n;
  }
}

}  // namespace
}  // namespace vpc
