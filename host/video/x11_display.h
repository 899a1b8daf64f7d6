// A window's X server may go away under it (killed, or the window
// destroyed by another client); Xlib would then end the process on the
// spot. Watching the connection turns that into a quit request, so the
// run ends through the program's shutdown with its outputs whole.
#pragma once
#include <functional>

struct SDL_Window;

namespace vpc {

// Does nothing for a window that is not on X11. `lost` runs once, inside
// Xlib; after it no X call may be made for this window.
void watch_x11_connection(SDL_Window* window, std::function<void()> lost);

}  // namespace vpc
