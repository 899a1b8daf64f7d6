#include "host/video/x11_refreshes.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xpresent.h>

#include <cstdlib>

#include "host/util/port_clock.h"
#include "host/video/x11_display.h"

namespace vpc {

namespace {
constexpr std::int64_t kAhead = 4;  // notices asked for beyond the last one seen
// Once the timeline is known, a notice for every fourth refresh: the fit
// needs no more, and each notice is a read of the connection.
constexpr std::int64_t kSparse = 4;

// Xlib would end the process when this connection breaks; the window's
// own watch ends the run, this connection only stops being read.
void connection_lost(Display*, void* broken) { *static_cast<bool*>(broken) = true; }
}  // namespace

// A connection of its own: SDL's is read by SDL's event loop, which would
// take these notices and drop them.
struct X11Refreshes::Impl {
  Display* display = nullptr;
  Window window = 0;
  int opcode = 0;
  XID eid = 0;
  std::int64_t asked = -1;  // the highest count asked for; -1: only "the next"
  std::uint32_t serial = 0;
  bool same_clock = false;  // the server's times are on our monotonic clock
  bool clock_checked = false;
  bool broken = false;      // the server went away: no more calls on this connection
  Time offset = 0;          // else: ours minus the server's, the least seen

  ~Impl() {
    if (!display || broken) return;
    if (eid) XPresentFreeInput(display, window, eid);
    XCloseDisplay(display);
  }

  void ask(std::int64_t target) {
    XPresentNotifyMSC(display, window, ++serial, static_cast<std::uint64_t>(target), target ? 0 : 1, 0);
  }

  Time our_time(std::uint64_t ust, Time received) {
    const Time server = static_cast<Time>(ust) * kMicrosecond;
    if (!clock_checked) {
      clock_checked = true;
      same_clock = std::llabs(received - server) < kSecond;
      offset = received - server;
    }
    if (same_clock) return server;
    if (received - server < offset) offset = received - server;
    return server + offset;
  }
};

std::unique_ptr<X11Refreshes> X11Refreshes::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->display = XOpenDisplay(std::getenv("DISPLAY"));
  if (!impl->display) return nullptr;
  XSetIOErrorExitHandler(impl->display, connection_lost, &impl->broken);
  impl->window = info.info.x11.window;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XPresentQueryExtension(impl->display, &impl->opcode, &event, &error) ||
      !XPresentQueryVersion(impl->display, &major, &minor)) {
    return nullptr;
  }
  impl->eid = XPresentSelectInput(impl->display, impl->window, PresentCompleteNotifyMask);
  impl->ask(0);
  XFlush(impl->display);
  return std::unique_ptr<X11Refreshes>(new X11Refreshes(std::move(impl)));
}

X11Refreshes::X11Refreshes(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11Refreshes::~X11Refreshes() = default;

void X11Refreshes::read(RefreshTimeline& timeline) {
  Impl& x = *impl_;
  if (x.broken || !x11_connection_has_input(x.display)) return;
  bool asked = false;
  // The connection read once, then what it brought (XPending would read
  // it again after each event).
  for (int n = XEventsQueued(x.display, QueuedAfterReading); !x.broken && n > 0;
       n = x.broken ? 0 : XEventsQueued(x.display, QueuedAlready)) {
    XEvent e;
    XNextEvent(x.display, &e);
    if (e.type != GenericEvent || e.xcookie.extension != x.opcode || !XGetEventData(x.display, &e.xcookie)) continue;
    if (e.xcookie.evtype == PresentCompleteNotify) {
      const auto* done = static_cast<const XPresentCompleteNotifyEvent*>(e.xcookie.data);
      if (done->kind == PresentCompleteKindNotifyMSC) {
        const auto msc = static_cast<std::int64_t>(done->msc);
        timeline.add(msc, x.our_time(done->ust, host_now()));
        // Keep a few asked for ahead; after a gap (the window was hidden,
        // the notices stopped) from the count the server is at.
        const std::int64_t step = timeline.known() ? kSparse : 1;
        if (x.asked < msc) x.asked = msc;
        while (x.asked < msc + kAhead * step) x.ask(x.asked += step);
        asked = true;
      }
    }
    XFreeEventData(x.display, &e.xcookie);
  }
  if (asked && !x.broken) XFlush(x.display);
}

}  // namespace vpc
