// When Windows' compositor (DWM) composes the desktop: it puts every
// window out at the display's refresh, so its count of refreshes and the
// time of the last one are the window's refreshes. Read when the caller
// looks, as the X11 notices are.
#pragma once
#include <memory>

#include "host/video/refresh_source.h"

namespace vpc {

// Nothing where there is no compositor to ask (not Windows, composition
// off, a system that does not answer).
std::unique_ptr<RefreshSource> open_compositor_refreshes();

}  // namespace vpc
