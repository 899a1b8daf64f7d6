/*
 * Tries the X11 source for the window first and falls back to the compositor's refreshes.
 */
#include "host/video/refresh_source.h"

#include "host/video/compositor_refreshes.h"
#include "host/video/x11_refreshes.h"

namespace vpc {

std::unique_ptr<RefreshSource> open_refresh_source(SDL_Window* window) {
  if (auto x11 = X11Refreshes::open(window)) return x11;
  return open_compositor_refreshes();
}

}  // namespace vpc
