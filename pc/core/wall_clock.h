// The clock the real clock follows: what time it is on the host, how to
// wait for a time, how long the host takes to put a frame out once it is
// due (the wait ends that much earlier), and the host's time of day. This
// default is a clock of no host: it stands still until it is slept on and
// then is at once where the sleep aimed, so a machine with no host runs as
// fast on the real clock as on the virtual one. A host overrides it with
// its own clock.
#pragma once
#include <optional>

#include "pc/core/time.h"

namespace vpc {

// A calendar date and time of day: month 1-12, day 1-31, weekday 0
// (Sunday) to 6.
struct LocalTime {
  int year = 0, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int weekday = 0;
};

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual Time wall_now() const { return slept_to_; }
  virtual void sleep_until(Time t) {
    if (t > slept_to_) slept_to_ = t;
  }
  virtual Time presentation_time() const { return 0; }
  // The host's local date and time; nothing when the host has no calendar.
  virtual std::optional<LocalTime> local_time() const { return std::nullopt; }

 private:
  Time slept_to_ = 0;
};

}  // namespace vpc
