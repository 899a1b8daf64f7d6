// A build without X11 (Windows): no window is on X11, so nothing to ask or
// watch.
#include "host/video/x11_display.h"

namespace vpc {

Problem x11_display_problem() { return std::nullopt; }

void watch_x11_connection(SDL_Window*, std::function<void(const char*)>) {}

}  // namespace vpc
