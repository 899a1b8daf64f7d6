#include "host/util/port_clock.h"

#include <cerrno>
#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <sys/prctl.h>
#endif

namespace vpc {

Time host_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Time>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

void host_sleep_until(Time t) {
#ifdef __EMSCRIPTEN__
  // In the browser the program's loop gives the page its turn while it
  // sleeps (ASYNCIFY): keys, drawing and sound run then.
  const Time left = t - host_now();
  emscripten_sleep(left > 0 ? static_cast<unsigned>((left + kMillisecond - 1) / kMillisecond) : 0);
  return;
#else
  // Linux lets a sleep end up to 50 us late by default, to batch wake-ups;
  // a refresh wants its time.
  static const bool tight = prctl(PR_SET_TIMERSLACK, 1UL) == 0;
  (void)tight;
#endif
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(t / kSecond);
  ts.tv_nsec = static_cast<long>(t % kSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace vpc
