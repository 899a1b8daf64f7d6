// A DOS mouse driver (interrupt 33h) in the 640x200 space it keeps in mode
// 13h, with its own cursor drawn from the 64-byte graphics mask. The host's
// mouse (or a script) moves it; without a driver loaded the interrupt does
// nothing at all, as an empty vector would.
#pragma once
#include <array>
#include <cstdint>

#include "pc/devices/vga.h"

namespace vpc {

struct MouseRegs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  const std::uint8_t* es_dx = nullptr;  // function 9: the cursor mask
};

class MouseDriver {
 public:
  MouseDriver();

  bool installed = false;
  std::uint64_t calls = 0;  // interrupts 33h made, driver or not

  void call(MouseRegs& r);
  // From the host or a script: position in driver units, buttons (bit 0
  // left, bit 1 right).
  void host_move(int x, int y);
  void host_buttons(std::uint16_t buttons) { buttons_ = buttons; }

  int x() const { return x_; }
  int y() const { return y_; }
  std::uint16_t buttons() const { return buttons_; }
  bool cursor_shown() const { return visible_ >= 0; }
  // The driver's cursor over a converted 320x200 frame.
  void draw_cursor(std::uint32_t* frame) const;

 private:
  void reset();
  int clamp_x(int v) const;
  int clamp_y(int v) const;

  int x_ = 320, y_ = 100;
  std::uint16_t buttons_ = 0;
  int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  int visible_ = -1;  // shown when 0
  std::array<std::uint16_t, 32> mask_{};  // 16 screen-mask rows, 16 cursor-mask rows
  int hot_x_ = 0, hot_y_ = 0;
};

}  // namespace vpc
