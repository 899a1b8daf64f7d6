#include "host/video/compositor_refreshes.h"

#include <windows.h>
#include <dwmapi.h>

#include "host/util/port_clock.h"

namespace vpc {

namespace {

LONGLONG counter_now() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

class CompositorRefreshes : public RefreshSource {
 public:
  explicit CompositorRefreshes(LONGLONG frequency) : frequency_(frequency) {}

  void read(RefreshTimeline& timeline) override {
    DWM_TIMING_INFO info{};
    info.cbSize = sizeof info;
    // The desktop's timing (a window of its own is refused from 8.1 on).
    if (FAILED(DwmGetCompositionTimingInfo(nullptr, &info))) return;
    // A compositor that counts no refreshes (Wine's) still gives the last
    // one's time and the period: its count is that time over the period.
    std::int64_t count = static_cast<std::int64_t>(info.cRefresh);
    if (count == 0 && info.qpcRefreshPeriod > 0) count = static_cast<std::int64_t>(info.qpcVBlank / info.qpcRefreshPeriod);
    if (count == 0) return;
    if (count == last_count_) return;
    last_count_ = count;
    // The refresh's age on the performance counter, taken from our now:
    // the same counter as host_now(), without its origin.
    const Time now = host_now();
    const LONGLONG age = counter_now() - static_cast<LONGLONG>(info.qpcVBlank);
    if (age < 0 || age > frequency_) return;  // not the last refresh: a report gone stale
    timeline.add(count, now - static_cast<Time>(age * kSecond / frequency_));
  }

 private:
  LONGLONG frequency_;
  std::int64_t last_count_ = -1;
};

}  // namespace

std::unique_ptr<RefreshSource> open_compositor_refreshes() {
  BOOL composing = FALSE;
  if (FAILED(DwmIsCompositionEnabled(&composing)) || !composing) return nullptr;
  DWM_TIMING_INFO info{};
  info.cbSize = sizeof info;
  if (FAILED(DwmGetCompositionTimingInfo(nullptr, &info))) return nullptr;
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return nullptr;
  return std::make_unique<CompositorRefreshes>(frequency.QuadPart);
}

}  // namespace vpc
