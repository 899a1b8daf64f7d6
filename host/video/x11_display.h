// A window's X server may go away under it (killed, or the window
// destroyed by another client); Xlib would then end the process on the
// spot. Watching the connection turns that into a quit request, so the
// run ends through the program's shutdown with its outputs whole.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "host/util/problem.h"

struct SDL_Window;

namespace vpc {

// Does nothing for a window that is not on X11. `lost` runs once, inside
// Xlib, with what happened; after it no X call may be made for this window.
// Whether the X display in DISPLAY can be opened; nothing when it can (or
// when this build has no X11), else why not, in the user's words.
Problem x11_display_problem();

void watch_x11_connection(SDL_Window* window, std::function<void(const char* why)> lost);

// Whether anything from the X server waits to be read for this window:
// one look at the connection (Xlib's own test reads it several times over
// to say there is nothing). Empty for a window not on X11: ask SDL.
std::function<bool()> x11_events_waiting(SDL_Window* window);

// The same for a connection of one's own (an Xlib Display).
bool x11_connection_has_input(void* display);

}  // namespace vpc
