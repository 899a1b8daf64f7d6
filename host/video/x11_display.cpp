#include "host/video/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <utility>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace vpc {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

std::function<void()>* g_lost = nullptr;

// Called by Xlib in place of its exit() once the connection broke.
void connection_lost(Display*, void*) {
  if (g_lost && *g_lost) {
    auto once = std::move(*g_lost);
    *g_lost = nullptr;
    once();
  }
}

// Xlib's own handler would exit here; this one leaves that to the exit
// handler above.
int io_error(Display*) { return 0; }

}  // namespace
#endif

void watch_x11_connection(SDL_Window* window, std::function<void()> lost) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  static std::function<void()> held;
  held = std::move(lost);
  g_lost = &held;
  XSetIOErrorHandler(io_error);
  XSetIOErrorExitHandler(info.info.x11.display, connection_lost, nullptr);
#else
  (void)window;
  (void)lost;
#endif
}

}  // namespace vpc
