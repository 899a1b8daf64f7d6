/*
 * Reads the monotonic clock as one nanosecond count and sleeps until a given count.
 */
#include "platform/machine/host_clock.h"

#include <cerrno>
#include <ctime>

namespace vpc {

Time host_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Time>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

void host_sleep_until(Time t) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(t / kSecond);
  ts.tv_nsec = static_cast<long>(t % kSecond);
  // The deadline is absolute, so a sleep interrupted by a signal can simply be repeated without
  // growing longer.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace vpc
