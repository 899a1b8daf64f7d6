// The display's refreshes as a steady period fitted to those the system
// reported (each with its counter, so a missed report leaves no gap): a
// refresh time then exists for every count, past and future, without a
// report for each, and without the jitter of when a report was read.
#pragma once
#include <cstdint>
#include <deque>

#include "pc/core/time.h"

namespace vpc {

class RefreshTimeline {
 public:
  // A refresh the system reported: its count and when it was.
  void add(std::int64_t count, Time t);
  // A refresh reported without its count (a present that came back at
  // one): the count the fitted period puts nearest, or while that is not
  // known, as many `nominal` periods on from the last as have gone by.
  // A second report within one refresh is not another refresh.
  void add_uncounted(Time t, Time nominal);
  // Known once a few refreshes came with a period a display can have.
  bool known() const;
  Time period() const;  // nanoseconds; 0 while not known
  Time time_of(std::int64_t count) const;
  // The first refresh at or after t.
  std::int64_t count_at_or_after(Time t) const;
  Time last_reported() const { return samples_.empty() ? 0 : samples_.back().t; }

 private:
  struct Sample {
    std::int64_t count;
    Time t;
  };
  void fit();
  std::deque<Sample> samples_;
  std::int64_t last_uncounted_ = 0;  // the count given to the last uncounted report (0: none yet)
  Time last_uncounted_t_ = 0;
  // time = base + (count - base_count) * period_ns, the least-squares line.
  std::int64_t base_count_ = 0;
  double base_ = 0;
  double period_ = 0;
};

}  // namespace vpc
