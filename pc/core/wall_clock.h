// The clock the real clock follows: what time it is on the host, how to
// wait for a time, and how long the host takes to put a frame out once it
// is due (the wait ends that much earlier). This default is the C++
// library's steady clock; a host with a better one of its own overrides it.
#pragma once
#include <chrono>
#include <thread>

#include "pc/core/time.h"

namespace vpc {

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual Time wall_now() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  virtual void sleep_until(Time t) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t)));
  }
  virtual Time presentation_time() const { return 0; }
};

}  // namespace vpc
