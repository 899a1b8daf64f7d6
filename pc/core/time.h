// Machine time: nanoseconds since the machine was switched on.
#pragma once
#include <cstdint>
#include <limits>

namespace vpc {

using Time = std::int64_t;

constexpr Time kNever = std::numeric_limits<Time>::max();
constexpr Time kMicrosecond = 1000;
constexpr Time kMillisecond = 1000 * kMicrosecond;
constexpr Time kSecond = 1000 * kMillisecond;

// One ISA bus cycle, roughly: what every port access costs the program.
constexpr Time kPortAccessCost = kMicrosecond;

// Time of the n-th tick of a clock of hz ticks per second, ticks counted
// from `start`, each `period_ticks` input clocks long. Exact: no drift over
// any run length.
constexpr Time tick_time(Time start, std::int64_t n, std::int64_t period_ticks, std::int64_t hz) {
  const __int128 num = static_cast<__int128>(n) * period_ticks * kSecond;
  return start + static_cast<Time>(num / hz);
}

}  // namespace vpc
