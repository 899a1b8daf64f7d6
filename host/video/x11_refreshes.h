// When an X11 window's display refreshes, from the Present extension's
// MSC notices (real drivers give their CRTC's; Xvfb a steady 60 Hz of its
// own). The notices are asked for a few refreshes ahead and read when the
// caller looks, so they wake nobody: each carries its own time.
#pragma once
#include <memory>

#include "host/video/refresh_source.h"

namespace vpc {

class X11Refreshes : public RefreshSource {
 public:
  // Nothing when the window is not on X11 or the server has no Present.
  static std::unique_ptr<X11Refreshes> open(SDL_Window* window);
  ~X11Refreshes() override;
  void read(RefreshTimeline& timeline) override;

 private:
  struct Impl;
  explicit X11Refreshes(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vpc
