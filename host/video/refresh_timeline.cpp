/*
 * Fits a least-squares line of time against count to the latest 64 refreshes, and answers count
 * and time questions from that line. Each accepted report refits it; reports without a count first
 * get one from the line or the nominal period, then take the same path.
 */
#include "host/video/refresh_timeline.h"

#include <cmath>

namespace vpc {

namespace {
constexpr std::size_t kFitted = 64;  // about a second of refreshes
constexpr std::size_t kKnownAfter = 4;
// 24 to 500 Hz: anything else is not a display's refresh.
constexpr double kShortest = kSecond / 500.0, kLongest = kSecond / 24.0;
}  // namespace

void RefreshTimeline::add(std::int64_t count, Time t) {
  // A counter that went back, or a gap far off the line (the window went
  // to another screen, the system's clock for them changed): start again.
  if (!samples_.empty()) {
    const Sample& last = samples_.back();
    if (count <= last.count) {
      if (count == last.count) return;
      samples_.clear();
    } else if (known() && std::abs(static_cast<double>(t) - static_cast<double>(time_of(count))) > period_ / 2) {
      // At a 16 ms period, a report more than 8 ms off the line lands here.
      samples_.clear();
    }
  }
  samples_.push_back({count, t});
  while (samples_.size() > kFitted) samples_.pop_front();
  fit();
}

void RefreshTimeline::add_uncounted(Time t, Time nominal) {
  std::int64_t count = 1;
  if (last_uncounted_ > 0 && known()) {
    // Half a period back turns "at or after" into nearest: with refreshes at 100 and 110 ms, 104
    // gives 100 and 106 gives 110.
    count = count_at_or_after(t - period() / 2);
  } else if (last_uncounted_ > 0) {
    const double periods = static_cast<double>(t - last_uncounted_t_) / static_cast<double>(nominal);
    count = last_uncounted_ + std::llround(periods);
  }
  if (count <= last_uncounted_) return;
  add(count, t);
  last_uncounted_ = count;
  last_uncounted_t_ = t;
}

void RefreshTimeline::fit() {
  // Cleared first, so each early return below leaves the timeline unknown.
  period_ = 0;
  if (samples_.size() < 2) return;
  base_count_ = samples_.front().count;
  const Time t0 = samples_.front().t;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const Sample& s : samples_) {
    const double x = static_cast<double>(s.count - base_count_), y = static_cast<double>(s.t - t0);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double n = static_cast<double>(samples_.size()), d = n * sxx - sx * sx;
  if (d <= 0) return;
  const double slope = (n * sxy - sx * sy) / d;
  if (slope < kShortest || slope > kLongest) return;
  period_ = slope;
  // Counts 0, 1, 2 at 0, 10, 23 ms give a slope of 11.5 and a base of -0.5 ms.
  base_ = static_cast<double>(t0) + (sy - slope * sx) / n;
}

bool RefreshTimeline::known() const { return samples_.size() >= kKnownAfter && period_ > 0; }

Time RefreshTimeline::period() const { return known() ? static_cast<Time>(std::llround(period_)) : 0; }

Time RefreshTimeline::time_of(std::int64_t count) const {
  return static_cast<Time>(std::llround(base_ + static_cast<double>(count - base_count_) * period_));
}

std::int64_t RefreshTimeline::count_at_or_after(Time t) const {
  if (period_ <= 0) return base_count_;
  // time_of() rounds to whole nanoseconds, so the ceiling can be one count off; the loops below
  // settle it.
  auto count = base_count_ + static_cast<std::int64_t>(std::ceil((static_cast<double>(t) - base_) / period_));
  while (time_of(count) < t) ++count;
  while (time_of(count - 1) >= t) --count;
  return count;
}

}  // namespace vpc
