#include "host/video/screen_change.h"

#include <cstring>

#include "host/video/frame.h"

namespace vpc {

namespace {

// Equal bytes, eight at a time: this runs at every refresh over the whole
// picture, and some C libraries' memcmp (the page's) goes byte by byte.
bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

bool ScreenChange::changed(const Vga& vga, bool pointer_shown) {
  const std::size_t n = 1 + kScreenPixels + vga.dac.size();
  const auto mode = static_cast<std::uint8_t>(vga.mode);
  if (!pointer_shown && last_.size() == n && last_[0] == mode &&
      same_bytes(&last_[1], vga.window.data(), kScreenPixels) &&
      same_bytes(&last_[1 + kScreenPixels], vga.dac.data(), vga.dac.size())) {
    return false;
  }
  last_.resize(n);
  last_[0] = mode;
  std::memcpy(&last_[1], vga.window.data(), kScreenPixels);
  std::memcpy(&last_[1 + kScreenPixels], vga.dac.data(), vga.dac.size());
  return true;
}

}  // namespace vpc
