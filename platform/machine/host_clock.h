// The host's monotonic clock and a sleep on it, for the real-time clock mode.
#pragma once
#include "platform/machine/time.h"

namespace vpc {

Time host_now();                 // monotonic nanoseconds, arbitrary origin
void host_sleep_until(Time t);   // in host_now() terms

}  // namespace vpc
