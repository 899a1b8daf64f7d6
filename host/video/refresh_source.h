// Where a window learns when its display refreshes: a system's report of
// its refreshes, each with its count and time. A source is read when the
// caller looks and never waits, so it wakes nobody; the timeline fits a
// steady period to what it gave.
#pragma once
#include <memory>

#include "host/video/refresh_timeline.h"

struct SDL_Window;

namespace vpc {

class RefreshSource {
 public:
  virtual ~RefreshSource() = default;
  // The refreshes reported since the last look, into `timeline`.
  virtual void read(RefreshTimeline& timeline) = 0;
  // A source that reports only the refreshes it presented at: its silence
  // is no sign that the refreshes stopped.
  virtual bool silent_when_idle() const { return false; }
};

// The system's source for this window: X11's Present extension, Windows'
// compositor; nothing where the system gives none.
std::unique_ptr<RefreshSource> open_refresh_source(SDL_Window* window);

}  // namespace vpc
