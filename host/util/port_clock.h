// The host's monotonic clock and a sleep on it, for the real clock: each
// system's own best (clock_nanosleep on Linux, a high-resolution waitable
// timer on Windows, the page's turn in the browser).
#pragma once
#include "pc/core/time.h"

namespace vpc {

Time host_now();                 // monotonic nanoseconds, arbitrary origin
void host_sleep_until(Time t);   // in host_now() terms

}  // namespace vpc
