#include "host/video/lazy_window.h"

#include <algorithm>

#include "pc/machine.h"

namespace vpc {

LazyWindow::LazyWindow(Machine& machine, Opener open, std::function<void(const std::string&)> no_display)
    : machine_(machine), open_(std::move(open)), no_display_(std::move(no_display)) {}

void LazyWindow::show_frame(const Vga& vga, Time t) {
  if (window_) window_->show_frame(vga, t);
  ++frames_;
}

void LazyWindow::mode_changed(VideoMode mode) {
  const bool opening = !tried_;
  if (!tried_) {
    tried_ = true;
    auto opened = open_(frames_);
    if (opened) {
      window_ = std::move(*opened);
    } else if (no_display_) {
      no_display_(opened.why());
    }
  }
  if (window_) window_->mode_changed(mode);
  // Opening a window, and showing it the first time, takes the host a
  // while: the refreshes count from now, so the first is not late.
  if (opening) machine_.start_wall_clock();
}

void LazyWindow::release() {
  if (window_) window_->release();
}

Time LazyWindow::presentation_time() const { return window_ ? window_->presentation_time() : 0; }

void LazyWindow::wait_until(Time t) {
  if (window_) {
    window_->wait_until(t);
  } else {
    host_sleep_until(t);
  }
}

}  // namespace vpc
