// What the window benchmarks need to build in an older tree as well (the
// figure scripts build this source there, to measure both sides alike):
// calls whose shape has changed since, taken in either shape.
#pragma once
#include <memory>
#include <string>

#include "host/input/key_feed.h"
#include "host/video/sdl_window.h"
#include "pc/machine.h"

namespace bench {

// The window, or nothing when no display can be had. In older trees open()
// gave nothing and its reason, if any, through a string beside it.
template <class W = vpc::SdlWindowFrontend>
std::unique_ptr<W> open_window(vpc::Machine& machine, vpc::KeyFeed& keys, const vpc::WindowOptions& options) {
  if constexpr (requires(std::string& error) { W::open(machine, keys, options, error); }) {
    std::string error;
    return W::open(machine, keys, options, error);
  } else {
    auto window = W::open(machine, keys, options);
    if (!window) return nullptr;
    return std::move(*window);
  }
}

}  // namespace bench
