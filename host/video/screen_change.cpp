/*
 * Keeps a flat copy of the last screen, the mode byte first, then pixels and DAC, and compares
 * each new one with it.
 */
#include "host/video/screen_change.h"

#include <cstring>

#include "host/video/frame.h"

namespace vpc {

bool ScreenChange::changed(const Vga& vga, bool pointer_shown) {
  const std::size_t n = 1 + kScreenPixels + vga.dac.size();
  const auto mode = static_cast<std::uint8_t>(vga.mode);
  // An empty last_, at the start or after forget(), fails the size test and counts as changed.
  if (!pointer_shown && last_.size() == n && last_[0] == mode &&
      std::memcmp(&last_[1], vga.window.data(), kScreenPixels) == 0 &&
      std::memcmp(&last_[1 + kScreenPixels], vga.dac.data(), vga.dac.size()) == 0) {
    return false;
  }
  last_.resize(n);
  last_[0] = mode;
  std::memcpy(&last_[1], vga.window.data(), kScreenPixels);
  std::memcpy(&last_[1 + kScreenPixels], vga.dac.data(), vga.dac.size());
  return true;
}

}  // namespace vpc
