#include "pc/text_lines.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace vpc {

namespace {

constexpr int kRowBytes = 320;
constexpr int kRows = 200;
// A glyph box is 16 rows; a line running past column 319 goes on in the
// row below, so one row more is watched.
constexpr int kWatchedRows = 17;

}  // namespace

TextLineReport::TextLineReport(const std::uint8_t* target, int page, int x, int y, const char* bytes) {
  const Machine* m = Machine::current();
  if (!m || !m->text_wanted() || !target || !bytes) return;
  active_ = true;
  target_ = target;
  bytes_ = bytes;
  page_ = page;
  x_ = x;
  y_ = y;
  first_row_ = std::clamp(y, 0, kRows);
  const int last_row = std::clamp(y + kWatchedRows, 0, kRows);
  before_.assign(target + first_row_ * kRowBytes, target + last_row * kRowBytes);
}

TextLineReport::~TextLineReport() {
  Machine* m = Machine::current();
  if (!active_ || !m) return;
  std::vector<InkPixel> ink;
  const std::uint8_t* now = target_ + first_row_ * kRowBytes;
  // Eight bytes at a time past what the line left as it was (most of the
  // watched rows), each changed byte in row order.
  const std::size_t n = before_.size();
  for (std::size_t i = 0; i < n;) {
    if (i + 8 <= n && std::memcmp(now + i, before_.data() + i, 8) == 0) {
      i += 8;
      continue;
    }
    for (const std::size_t end = std::min(n, i + 8); i < end; ++i) {
      if (now[i] == before_[i]) continue;
      ink.push_back({static_cast<std::int16_t>(i % kRowBytes),
                     static_cast<std::int16_t>(first_row_ + static_cast<int>(i / kRowBytes)), now[i]});
    }
  }
  m->text_drawn({bytes_, x_, y_, page_, m->now(), ink});
}

}  // namespace vpc
