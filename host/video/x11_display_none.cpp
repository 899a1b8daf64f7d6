// A build without X11 (Windows): no window is on X11, so nothing to ask or
// watch.
#include "host/video/x11_display.h"

namespace vpc {

Problem x11_display_problem() { return std::nullopt; }

void watch_x11_connection(SDL_Window*, std::function<void(const char*)>) {}

std::function<bool()> x11_events_waiting(SDL_Window*) { return nullptr; }

bool x11_connection_has_input(void*) { return true; }

}  // namespace vpc
