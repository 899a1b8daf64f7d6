#include "host/video/x11_refreshes.h"

namespace vpc {

struct X11Refreshes::Impl {};

std::unique_ptr<X11Refreshes> X11Refreshes::open(SDL_Window*) { return nullptr; }
X11Refreshes::X11Refreshes(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11Refreshes::~X11Refreshes() = default;
void X11Refreshes::read(RefreshTimeline&) {}

}  // namespace vpc
