/*
 * Finds a line's ink by comparison: the report's constructor copies the rows the line may touch,
 * the renderer draws, and the destructor passes the differing pixels to one process-wide sink.
 */
#include "platform/text_lines.h"

#include <algorithm>
#include <cstring>

namespace vpc {

namespace {

constexpr int kRowBytes = 320;
constexpr int kRows = 200;
// A glyph box is 16 rows; a line running past column 319 goes on in the
// row below, so one row more is watched.
constexpr int kWatchedRows = 17;

// A local static is made at first use, so other files' static initialisers may call this.
TextLineSink& sink() {
  static TextLineSink s;
  return s;
}

}  // namespace

void set_text_line_sink(TextLineSink s) { sink() = std::move(s); }
bool text_lines_wanted() { return static_cast<bool>(sink()); }

TextLineReport::TextLineReport(const std::uint8_t* target, int page, int x, int y, const char* bytes) {
  if (!text_lines_wanted() || !target || !bytes) return;
  active_ = true;
  line_.bytes = bytes;
  line_.page = page;
  line_.target = target;
  line_.x = x;
  line_.y = y;
  // Both ends are clamped to the buffer: y = 190 copies rows 190 to 199, y = -5 copies rows 0 to
  // 11.
  first_row_ = std::clamp(y, 0, kRows);
  const int last_row = std::clamp(y + kWatchedRows, 0, kRows);
  before_.assign(target + first_row_ * kRowBytes, target + last_row * kRowBytes);
}

TextLineReport::~TextLineReport() {
  if (!active_ || !text_lines_wanted()) return;
  const std::uint8_t* now = line_.target + first_row_ * kRowBytes;
  for (std::size_t i = 0; i < before_.size(); ++i) {
    // A pixel redrawn in the colour it already had counts as no ink.
    if (now[i] == before_[i]) continue;
    line_.ink.push_back({static_cast<std::int16_t>(i % kRowBytes),
                         static_cast<std::int16_t>(first_row_ + static_cast<int>(i / kRowBytes)), now[i]});
  }
  sink()(line_);
}

}  // namespace vpc
