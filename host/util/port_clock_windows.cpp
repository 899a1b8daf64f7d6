// The host clock on Windows: the performance counter, and a sleep on a
// high-resolution waitable timer (MinGW's clock_nanosleep with an absolute
// time returns at once, and Sleep() keeps the 15.6 ms tick).
#include <windows.h>
#include <mmsystem.h>

#include "host/util/port_clock.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace vpc {

namespace {

LONGLONG counter_frequency() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return f.QuadPart;
}

// One timer a thread: the high-resolution kind where Windows has it (10
// 1803 on), else a plain one with the system tick set to 1 ms.
HANDLE thread_timer() {
  thread_local HANDLE timer = [] {
    HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!t) {
      static const bool fine_tick = timeBeginPeriod(1) == TIMERR_NOERROR;
      (void)fine_tick;
      t = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    return t;
  }();
  return timer;
}

}  // namespace

Time host_now() {
  static const LONGLONG frequency = counter_frequency();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  const LONGLONG seconds = c.QuadPart / frequency;
  const LONGLONG rest = c.QuadPart % frequency;
  return static_cast<Time>(seconds) * kSecond + static_cast<Time>(rest * kSecond / frequency);
}

void host_sleep_until(Time t) {
  HANDLE timer = thread_timer();
  for (Time left = t - host_now(); left > 0; left = t - host_now()) {
    if (!timer) {
      Sleep(static_cast<DWORD>((left + kMillisecond - 1) / kMillisecond));
      continue;
    }
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>((left + 99) / 100);  // relative, in 100 ns
    if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      Sleep(static_cast<DWORD>((left + kMillisecond - 1) / kMillisecond));
      continue;
    }
    WaitForSingleObject(timer, INFINITE);
  }
}

}  // namespace vpc
