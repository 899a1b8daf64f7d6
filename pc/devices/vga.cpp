/*
 * Emulates the display card: a text screen, a graphics window, a 256-entry DAC and a status
 * register worked out from machine time. No beam is stepped; input_status() derives the position
 * from the clock, while on_event() fires once a frame as the visible part ends and then schedules
 * the next frame. Port reads and writes share one colour component counter, so a program selects
 * an index before it streams DAC data. set_mode() clears the pictures and the DAC indexes but
 * leaves the refresh timing running.
 */
#include "pc/devices/vga.h"

#include "pc/core/core.h"

#include <algorithm>

namespace vpc {

namespace {
// The frame is snapshot when the beam leaves line 400, the last visible one.
constexpr std::int64_t kVisibleLines = 400;
constexpr std::int64_t kRetraceFirstLine = 412, kRetraceEndLine = 414;
constexpr std::int64_t kVisibleDots = 640;

// Counted from frame 0 instead of adding a period to the last refresh, so rounding cannot build up
// over a long run. Frame 0 is due after 400 * 800 = 320000 dots, about 12.7 ms.
Time refresh_time(std::int64_t frame) {
  return tick_time(0, frame * Vga::kDotsPerFrame + kVisibleLines * Vga::kDotsPerLine, 1, Vga::kDotHz);
}
}  // namespace

Vga::Vga(Core& core) : core_(core) {
  set_mode(VideoMode::text);
  next_refresh_ = refresh_time(0);
}

void Vga::attach() {
  core_.map_ports(0x3C7, 0x3C9, this);
  core_.map_ports(0x3DA, 0x3DA, this);
  core_.add_timed(this);
}

void Vga::set_mode(VideoMode m) {
  mode = m;
  std::fill(window.begin(), window.end(), 0);
  for (std::size_t i = 0; i < text.size(); i += 2) text[i] = ' ', text[i + 1] = 0x07;
  cursor_row = cursor_column = 0;
  dac = default_vga_palette();
  write_index_ = read_index_ = 0;
  component_ = 0;
}

void Vga::teletype(std::uint8_t ch) {
  // Moves down without touching the column. On the bottom row the cursor stays put and the text
  // moves up instead.
  auto line_feed = [this] {
    if (++cursor_row < kTextRows) return;
    cursor_row = kTextRows - 1;  // scroll up one line; the new bottom line is blank
    std::copy(text.begin() + kTextColumns * 2, text.end(), text.begin());
    for (std::size_t i = text.size() - kTextColumns * 2; i < text.size(); i += 2) text[i] = ' ', text[i + 1] = 0x07;
  };
  switch (ch) {
    case '\r':
      cursor_column = 0;
      break;
    case '\n':
      line_feed();
      break;
    case '\b':
      if (cursor_column > 0) --cursor_column;
      break;
    case '\a':
      break;
    default:
      text[(cursor_row * kTextColumns + cursor_column) * 2] = ch;  // the cell keeps its attribute
      // Wrapping happens as soon as column 79 is filled, so the cursor always rests on a real
      // cell; a character in the last cell of the bottom row scrolls at once.
      if (++cursor_column == kTextColumns) {
        cursor_column = 0;
        line_feed();
      }
  }
}

std::uint8_t Vga::input_status() const {
  // Widened to 128 bits so that time multiplied by the dot rate cannot overflow before the
  // division.
  const __int128 dots = static_cast<__int128>(core_.now()) * kDotHz / kSecond;
  const auto in_frame = static_cast<std::int64_t>(dots % kDotsPerFrame);
  const std::int64_t line = in_frame / kDotsPerLine, column = in_frame % kDotsPerLine;
  std::uint8_t status = 0;
  if (line >= kVisibleLines || column >= kVisibleDots) status |= 0x01;
  if (line >= kRetraceFirstLine && line < kRetraceEndLine) status |= 0x08;
  return status;
}

std::uint8_t Vga::port_read(std::uint16_t port) {
  switch (port) {
    case 0x3C7:
      return reading_ ? 0x03 : 0x00;
    case 0x3C8:
      return write_index_;
    case 0x3C9: {
      // An 8-bit index and a component below 3 keep this within the table: at most 255 * 3 + 2 =
      // 767. After blue the index moves on, and wraps from 255 to 0.
      const std::uint8_t v = dac[read_index_ * 3 + component_];
      if (++component_ == 3) {
        component_ = 0;
        ++read_index_;
      }
      return v;
    }
    case 0x3DA:
      return input_status();
    default:
      return 0xFF;
  }
}

void Vga::port_write(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C7:
      read_index_ = value;
      component_ = 0;
      reading_ = true;
      break;
    case 0x3C8:
      write_index_ = value;
      component_ = 0;
      reading_ = false;
      break;
    case 0x3C9:
      // The DAC holds 6 bits per component, so the upper two are dropped.
      dac[write_index_ * 3 + component_] = value & 0x3F;
      if (++component_ == 3) {
        component_ = 0;
        ++write_index_;
      }
      break;
    default:
      break;
  }
}

void Vga::on_event(Time now) {
  // The order matters: the first callback runs before the wait, the second after it with
  // frames_shown already counting this frame. The next refresh is set last, from the frame number
  // and not from `now`.
  if (before_refresh_wait) before_refresh_wait(now);
  core_.pace_to_wall(now);  // the frame goes out at its wall time
  ++frames_shown;
  if (on_refresh) on_refresh(now);
  ++frame_index_;
  next_refresh_ = refresh_time(frame_index_);
}

const DacTable& default_vga_palette() {
  static const DacTable table = [] {
    DacTable t{};
    auto set = [&t](int i, int r, int g, int b) {
      t[i * 3] = static_cast<std::uint8_t>(r);
      t[i * 3 + 1] = static_cast<std::uint8_t>(g);
      t[i * 3 + 2] = static_cast<std::uint8_t>(b);
    };
    // 0-15: the sixteen text colours.
    static const std::uint8_t ega[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) set(i, ega[i][0], ega[i][1], ega[i][2]);
    // 16-31: a grey ramp.
    static const std::uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) set(16 + i, grey[i], grey[i], grey[i]);
    // 32-247: 24 hues around the colour wheel in three brightnesses and
    // three saturations; each group steps its components through five levels.
    static const std::uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    static const std::uint8_t wheel[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    // Entry 34 is group 0, hue 2: wheel {2, 0, 4} picks levels 31, 0 and 63. The last entry is 32
    // + 8 * 24 + 23 = 247.
    for (int g = 0; g < 9; ++g) {
      for (int h = 0; h < 24; ++h) {
        set(32 + g * 24 + h, levels[g][wheel[h][0]], levels[g][wheel[h][1]], levels[g][wheel[h][2]]);
      }
    }
    return t;  // 248-255 stay black
  }();
  return table;
}

}  // namespace vpc
