// A build without X11 (Windows): no window is on X11, so nothing to watch.
#include "host/video/x11_display.h"

namespace vpc {

void watch_x11_connection(SDL_Window*, std::function<void()>) {}

}  // namespace vpc
