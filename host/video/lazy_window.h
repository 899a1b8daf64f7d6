// The window, opened when the program first sets a video mode: a run that
// never touches the screen opens no window, and the user's notice that no
// display could be had comes at the moment a window would have appeared.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/video/frontend.h"

namespace vpc {

class Machine;

class LazyWindow : public Frontend {
 public:
  // Opens the window; nothing when no display can be had, with the reason.
  using Opener = std::function<std::unique_ptr<Frontend>(std::string& error)>;
  // `no_display` is told why, once, when no window can be opened.
  LazyWindow(Machine& machine, Opener open, std::function<void(const std::string&)> no_display);

  void show_frame(const Vga& vga, Time t) override;
  void mode_changed(VideoMode mode) override;
  void release() override;
  Time presentation_time() const override;
  bool opened() const { return window_ != nullptr; }

 private:
  Machine& machine_;
  Opener open_;
  std::function<void(const std::string&)> no_display_;
  std::unique_ptr<Frontend> window_;
  bool tried_ = false;
};

}  // namespace vpc
