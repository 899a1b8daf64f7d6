// Whether a refresh shows something new: the one place that decides it for
// every face and output (the window, the page, PNG frames, the recording).
// A refresh differs from the last one seen when the mode, the graphics
// window or the DAC differ, or when the mouse pointer is over the picture
// (it is drawn by the host and moves on its own).
#pragma once
#include <cstdint>
#include <vector>

#include "pc/devices/vga.h"

namespace vpc {

class ScreenChange {
 public:
  // True when `vga` differs from the screen last seen (then it is the one
  // remembered), or after forget().
  bool changed(const Vga& vga, bool pointer_shown = false);
  void forget() { last_.clear(); }

 private:
  std::vector<std::uint8_t> last_;  // mode, window and DAC
};

}  // namespace vpc
