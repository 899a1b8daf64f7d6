/*
 * Answers mouse calls by the function number in ax and paints the cursor over a 320x200 frame.
 * Apart from a reset, every change of position goes through host_move, which clamps it to the
 * current range; setting a new range calls it again with the old position to pull the pointer
 * inside.
 */
#include "pc/devices/mouse_driver.h"

#include <algorithm>

namespace vpc {

namespace {
// The usual default arrow of DOS mouse drivers.
constexpr std::array<std::uint16_t, 32> kDefaultMask = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};
}  // namespace

MouseDriver::MouseDriver() { reset(); }

// The button state is not touched here.
void MouseDriver::reset() {
  min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  x_ = 320, y_ = 100;
  visible_ = -1;
  mask_ = kDefaultMask;
  hot_x_ = hot_y_ = 0;
}

// std::clamp needs an upper bound no lower than the lower one, which the inner max guarantees.
int MouseDriver::clamp_x(int v) const { return std::clamp(v, min_x_, std::max(min_x_, max_x_)); }
int MouseDriver::clamp_y(int v) const { return std::clamp(v, min_y_, std::max(min_y_, max_y_)); }

void MouseDriver::host_move(int x, int y) {
  x_ = clamp_x(x);
  y_ = clamp_y(y);
}

void MouseDriver::call(MouseRegs& r) {
  ++calls;
  if (!installed) return;
  switch (r.ax) {
    case 0x0000:
      reset();
      r.ax = 0xFFFF;
      r.bx = 2;
      break;
    case 0x0001:
      // Hides add up: after two of them from 0 the counter is -2, and it takes two shows to bring
      // the cursor back. Extra shows stop at 0.
      if (visible_ < 0) ++visible_;
      break;
    case 0x0002:
      --visible_;
      break;
    case 0x0003:
      r.bx = buttons_;
      r.cx = static_cast<std::uint16_t>(x_);
      r.dx = static_cast<std::uint16_t>(y_);
      break;
    case 0x0004:
      // Read as signed, so 0xFFFF is -1 and clamps to the low edge instead of the high one.
      host_move(static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx));
      break;
    case 0x0007:
      min_x_ = std::min<int>(static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx));
      max_x_ = std::max<int>(static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx));
      host_move(x_, y_);
      break;
    case 0x0008:
      min_y_ = std::min<int>(static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx));
      max_y_ = std::max<int>(static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx));
      host_move(x_, y_);
      break;
    case 0x0009:
      hot_x_ = static_cast<std::int16_t>(r.bx);
      hot_y_ = static_cast<std::int16_t>(r.cx);
      if (r.es_dx) {
        // Each row is two bytes, low byte first, so 64 bytes are read. A null pointer keeps the
        // mask and changes just the hot spot.
        for (int i = 0; i < 32; ++i) mask_[i] = static_cast<std::uint16_t>(r.es_dx[2 * i] | (r.es_dx[2 * i + 1] << 8));
      }
      break;
    default:
      break;
  }
}

void MouseDriver::draw_cursor(std::uint32_t* frame) const {
  if (!installed || !cursor_shown()) return;
  // Driver x runs at twice the frame's resolution, so 320 lands on column 160; y needs no scaling.
  const int left = x_ / 2 - hot_x_, top = y_ - hot_y_;
  for (int row = 0; row < 16; ++row) {
    const int py = top + row;
    if (py < 0 || py >= 200) continue;
    for (int col = 0; col < 16; ++col) {
      const int px = left + col;
      if (px < 0 || px >= 320) continue;
      const std::uint16_t bit = static_cast<std::uint16_t>(0x8000 >> col);
      std::uint32_t& p = frame[py * 320 + px];
      // A clear screen-mask bit blackens the pixel, then a set cursor-mask bit inverts its colour:
      // clear and set give white, set and set invert the picture, set and clear leave it alone.
      if (!(mask_[row] & bit)) p = 0xFF000000u;
      if (mask_[16 + row] & bit) p ^= 0x00FFFFFFu;
    }
  }
}

}  // namespace vpc
