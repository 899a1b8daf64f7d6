// The host's monotonic clock and a sleep on it, for the real-time clock mode.
#pragma once
#include "pc/core/time.h"

namespace vpc {

Time host_now();                 // monotonic nanoseconds, arbitrary origin
void host_sleep_until(Time t);   // in host_now() terms

// The clock the real clock follows: what time it is on the host, how to
// wait for a time, and how long the host takes to put a frame out once it
// is due (the wait ends that much earlier). A host with a clock of its
// own overrides it.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual Time wall_now() const { return host_now(); }
  virtual void sleep_until(Time t) { host_sleep_until(t); }
  virtual Time presentation_time() const { return 0; }
};

}  // namespace vpc
