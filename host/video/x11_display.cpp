#include "host/video/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <utility>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <poll.h>
#endif

namespace vpc {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

std::function<void(const char*)>* g_lost = nullptr;

void lose(const char* why) {
  if (g_lost && *g_lost) {
    auto once = std::move(*g_lost);
    *g_lost = nullptr;
    once(why);
  }
}

// Called by Xlib in place of its exit() once the connection broke.
void connection_lost(Display*, void*) { lose("the display went away"); }

// Xlib's own handler prints the failed request and exits. A window or its
// drawable gone (another client destroyed it, as a window manager's
// force-close does) ends the run; any other error is the window's loss
// alone, never the run's.
int protocol_error(Display*, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) lose("the window was closed by another program");
  return 0;
}

// Xlib's own handler would exit here; this one leaves that to the exit
// handler above.
int io_error(Display*) { return 0; }

}  // namespace
#endif

Problem x11_display_problem() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* name = std::getenv("DISPLAY");
  Display* d = XOpenDisplay(nullptr);
  if (!d) return name && *name ? "cannot open the display " + std::string(name) : std::string("DISPLAY is empty");
  XCloseDisplay(d);
#endif
  return std::nullopt;
}

void watch_x11_connection(SDL_Window* window, std::function<void(const char* why)> lost) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  static std::function<void(const char*)> held;
  held = std::move(lost);
  g_lost = &held;
  XSetIOErrorHandler(io_error);
  XSetErrorHandler(protocol_error);
  XSetIOErrorExitHandler(info.info.x11.display, connection_lost, nullptr);
#else
  (void)window;
  (void)lost;
#endif
}

bool x11_connection_has_input(void* display) {
#if defined(SDL_VIDEO_DRIVER_X11)
  auto* d = static_cast<Display*>(display);
  if (XEventsQueued(d, QueuedAlready) > 0) return true;
  pollfd p{ConnectionNumber(d), POLLIN, 0};
  return ::poll(&p, 1, 0) != 0;  // an error too: let Xlib find it
#else
  (void)display;
  return true;
#endif
}

std::function<bool()> x11_events_waiting(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* d = info.info.x11.display;
  return [d] { return x11_connection_has_input(d); };
#else
  (void)window;
  return nullptr;
#endif
}

}  // namespace vpc
