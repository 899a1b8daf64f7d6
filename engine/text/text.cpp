/*
 * Renders strings by building each character's bitmap in a shared scratch cell, ascii_cell or
 * hangul_cell, and passing it to the glyph routines. Mixed strings go through walk, which splits
 * the bytes into one- and two-byte characters and moves the pen; the ASCII variants take every
 * byte as a character. The printf variants format into a local buffer and hand it to the matching
 * draw function. A cell's contents last only until the next character is built.
 */
#include "engine/text/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/text/font.h"
#include "engine/text/glyph.h"
#include "engine/text/hangul.h"
#include "engine/video/pages.h"
#include "pc/text_lines.h"

std::uint16_t hangul_advance = 16;
std::uint16_t ascii_advance = 8;
std::uint16_t type_outline_delay_ms = 80;
// Zero gives spin_delay a count of 0, so it returns at once.
std::uint16_t type_glyph_delay_ms = 0;

namespace {

constexpr std::size_t kFormatBuffer = 128;

// Glyphs are 16 bytes apart, so 'A' (65) starts at offset 1040. Without a table the cell is
// blanked, so the previous character is not drawn again.
void load_ascii(std::uint8_t ch) {
  if (font.ascii) {
    std::memcpy(ascii_cell, font.ascii + ch * 16, 16);
  } else {
    std::memset(ascii_cell, 0, 16);
  }
}

// The glyph is drawn before its outline because glyph_outline works in the cell itself and the
// plain bitmap is gone afterwards. Style 0x0F80 draws the glyph in mode 0, then the outline in
// colour 15.
void draw_styled(int x, int y, std::uint8_t* cell, int width, std::uint8_t colour, std::uint16_t style) {
  glyph_draw(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), cell, width, colour,
             static_cast<std::uint8_t>(style & 0x7F));
  if (style & 0x80) {
    glyph_outline(cell, width * 2);
    glyph_draw(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), cell, width,
               static_cast<std::uint8_t>(style >> 8), 0);
  }
}

// The walk every two-byte-aware renderer shares: `one` for an ASCII byte,
// `two` for a Johab code; each returns the pen's step.
template <typename One, typename Two>
std::uint16_t walk(int x, const char* s, One one, Two two) {
  if (!s) return 0;
  const auto* b = reinterpret_cast<const std::uint8_t*>(s);
  const std::size_t len = std::strlen(s);
  // An ASCII byte followed by a two-byte code returns 3 and moves the pen 8 + 16 = 24 at the
  // default advances.
  for (std::size_t i = 0; i < len; ++i) {
    if (b[i] <= 0x7F) {
      x += one(x, b[i]);
    } else {
      const std::uint8_t first = b[i];
      // After a lone last byte, i equals len here, so the loop ends without reading further.
      const std::uint8_t second = b[++i];  // may be the terminating zero
      x += two(x, first, second);
    }
  }
  return static_cast<std::uint16_t>(len);
}

// Bytes above 0x7F are not paired here: each selects its own glyph, so a byte of 255 reads the
// table up to offset 4095.
std::uint16_t draw_ascii_only(int x, int y, const char* s, std::uint8_t colour, std::uint16_t style, int step) {
  if (!s) return 0;
  const std::size_t len = std::strlen(s);
  for (std::size_t i = 0; i < len; ++i, x += step) {
    load_ascii(static_cast<std::uint8_t>(s[i]));
    draw_styled(x, y, ascii_cell, 8, colour, style);
  }
  return static_cast<std::uint16_t>(len);
}

// Which slot of `pages` the text goes to; -1 for another buffer.
int target_slot() {
  // Null slots are skipped, so a null draw_target gives -1. After pages_init_unbuffered all four
  // slots hold the screen, and the first match, 0, is returned.
  for (int i = 0; i < 4; ++i) {
    if (pages[i] && pages[i] == draw_target) return i;
  }
  return -1;
}

// What a renderer drew, for whoever listens above the machine.
struct LineReport : vpc::TextLineReport {
  // Each renderer builds one before its first glyph and holds it until it returns. The printf
  // variants build none, since the draw function they call already does.
  LineReport(int x, int y, const char* s)
      : vpc::TextLineReport(draw_target ? draw_target->pixels : nullptr, target_slot(), x, y, s) {}
};

// Taking the array by reference keeps its size in the type; with a plain pointer, sizeof would
// give the pointer's size.
void formatted(char (&buf)[kFormatBuffer], const char* format, va_list args) {
  std::vsnprintf(buf, sizeof buf, format, args);  // cut, never past the buffer
}

}  // namespace

std::uint16_t text_draw_shaded(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour) {
  const LineReport report(x, y, s);
  return walk(
      x, s,
      [&](int px, std::uint8_t ch) {
        // Reads the font table directly, without ascii_cell. With no table nothing is drawn, but
        // the pen still advances.
        if (font.ascii) glyph_draw_narrow_shaded(static_cast<std::int16_t>(px), y, font.ascii + ch * 16, colour);
        return ascii_advance;
      },
      [&](int px, std::uint8_t first, std::uint8_t second) {
        hangul_compose(first, second);
        glyph_draw_wide_shaded(static_cast<std::int16_t>(px), y, hangul_cell, colour);
        return hangul_advance;
      });
}

std::uint16_t text_draw(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour, std::uint16_t style) {
  const LineReport report(x, y, s);
  auto clear = [] {
    std::memset(hangul_cell, 0, sizeof hangul_cell);
    std::memset(ascii_cell, 0, sizeof ascii_cell);
  };
  return walk(
      x, s,
      [&](int px, std::uint8_t ch) {
        clear();
        load_ascii(ch);
        draw_styled(px, y, ascii_cell, 8, colour, style);
        return ascii_advance;
      },
      [&](int px, std::uint8_t first, std::uint8_t second) {
        clear();
        hangul_compose(first, second);
        draw_styled(px, y, hangul_cell, 16, colour, style);
        return hangul_advance;
      });
}

std::uint16_t text_type(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour, std::uint16_t style) {
  const LineReport report(x, y, s);
  const auto mode = static_cast<std::uint8_t>(style & 0x7F);
  // Shows each character in two stages: its outline in colour 0, a pause, then the glyph itself.
  // Only the mode bits of style are used, so bit 7 and the outline colour have no effect.
  auto typed = [&](int px, std::uint8_t* cell, int width, auto build) {
    std::memset(hangul_cell, 0, sizeof hangul_cell);
    std::memset(ascii_cell, 0, sizeof ascii_cell);
    build();
    glyph_outline(cell, width * 2);
    glyph_draw(static_cast<std::int16_t>(px), y, cell, width, 0, 0);
    spin_delay(type_outline_delay_ms);
    // glyph_outline has changed the cell, so the plain glyph must be built again before it is
    // drawn.
    build();
    glyph_draw(static_cast<std::int16_t>(px), y, cell, width, colour, mode);
    spin_delay(type_glyph_delay_ms);
  };
  return walk(
      x, s,
      [&](int px, std::uint8_t ch) {
        typed(px, ascii_cell, 8, [ch] { load_ascii(ch); });
        return ascii_advance;
      },
      [&](int px, std::uint8_t first, std::uint8_t second) {
        typed(px, hangul_cell, 16, [first, second] { hangul_compose(first, second); });
        return hangul_advance;
      });
}

std::uint16_t text_draw_ascii(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour,
                              std::uint16_t style) {
  const LineReport report(x, y, s);
  return draw_ascii_only(x, y, s, colour, style, ascii_advance);
}

std::uint16_t text_draw_ascii_spaced(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour,
                                     std::uint16_t style, std::int16_t spacing) {
  const LineReport report(x, y, s);
  // The caller's spacing replaces ascii_advance and is signed, so a negative value moves the pen
  // left.
  return draw_ascii_only(x, y, s, colour, style, spacing);
}

std::uint16_t text_printf(std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint16_t style, const char* format,
                          ...) {
  char buf[kFormatBuffer];
  va_list args;
  va_start(args, format);
  formatted(buf, format, args);
  va_end(args);
  return text_draw(x, y, buf, colour, style);
}

std::uint16_t text_printf_ascii(std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint16_t style,
                                const char* format, ...) {
  char buf[kFormatBuffer];
  va_list args;
  va_start(args, format);
  formatted(buf, format, args);
  va_end(args);
  return text_draw_ascii(x, y, buf, colour, style);
}

std::uint16_t text_printf_ascii_spaced(std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint16_t style,
                                       std::int16_t spacing, const char* format, ...) {
  char buf[kFormatBuffer];
  va_list args;
  va_start(args, format);
  formatted(buf, format, args);
  va_end(args);
  return text_draw_ascii_spaced(x, y, buf, colour, style, spacing);
}
