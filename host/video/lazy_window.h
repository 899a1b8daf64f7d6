// The window, opened when the program first sets a video mode: a run that
// never touches the screen opens no window, and the user's notice that no
// display could be had comes at the moment a window would have appeared.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/util/problem.h"
#include "host/video/frontend.h"

namespace vpc {

class Machine;

class LazyWindow : public Frontend {
 public:
  // Opens the window, its next frame numbered `first_frame` as the hash
  // log counts them; or why no display can be had.
  using Opener = std::function<Result<std::unique_ptr<Frontend>>(std::int64_t first_frame)>;
  // `no_display` is told why, once, when no window can be opened.
  LazyWindow(Machine& machine, Opener open, std::function<void(const std::string&)> no_display);

  void show_frame(const Vga& vga, Time t) override;
  void mode_changed(VideoMode mode) override;
  void release() override;
  Time presentation_time() const override;
  void wait_until(Time t) override;
  bool opened() const { return window_ != nullptr; }

 private:
  Machine& machine_;
  Opener open_;
  std::function<void(const std::string&)> no_display_;
  std::unique_ptr<Frontend> window_;
  bool tried_ = false;
  std::int64_t frames_ = 0;  // shown so far, as the hash log counts them
};

}  // namespace vpc
