/*
 * Draws 8x8 text and reads a line from the keyboard with a blinking cursor. The small_ and ext_
 * functions share the same helpers and differ only in the glyph lookup passed in: one reads the
 * loaded small_font, the other the table small_font_ext points to. Drawing goes straight to
 * draw_target and is clipped pixel by pixel. Input blocks until Enter or Escape and returns that
 * key's code.
 */
#include "engine/text/line_input.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/video/pages.h"
#include "engine/video/primitives.h"
#include "pc/dos/dos.h"

std::uint8_t small_font[2048] = {};
const std::uint8_t* small_font_ext = nullptr;

namespace {

using GlyphOf = const std::uint8_t* (*)(std::uint8_t ch);

const std::uint8_t* loaded_glyph(std::uint8_t ch) { return small_font + ch * 8; }
// With no table set this gives null and draw_char draws nothing, but text lengths and typed input
// work as usual.
const std::uint8_t* ext_glyph(std::uint8_t ch) { return small_font_ext ? small_font_ext + ch * 8 : nullptr; }

void draw_char(GlyphOf glyph, int x, int y, std::uint8_t ch, std::uint8_t colour) {
  if (const std::uint8_t* g = glyph(ch)) {
    small_glyph_draw(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), g, colour);
  }
}

// Returns the number of characters, not the width in pixels. Text does not wrap; whatever runs off
// the screen is clipped.
std::uint16_t draw_text(GlyphOf glyph, int x, int y, const char* s, std::uint8_t colour) {
  if (!s) return 0;
  const std::size_t len = std::strlen(s);
  // The cast matters where char is signed: a code above 127 would otherwise index before the
  // table.
  for (std::size_t i = 0; i < len; ++i) draw_char(glyph, x + 8 * static_cast<int>(i), y, static_cast<std::uint8_t>(s[i]), colour);
  return static_cast<std::uint16_t>(len);
}

// Throughout the loop n characters are stored and pen equals x + 8 * n. The buffer is terminated
// only on leaving: Enter keeps the text, Escape empties it, and both leave the drawn characters on
// screen.
std::uint16_t input(GlyphOf glyph, int x, int y, char* buf, std::size_t size, std::size_t maximum,
                    std::uint8_t colour, std::uint8_t erase) {
  // Without a buffer the call answers as if Escape had been pressed, and waits for no key.
  if (!buf || size == 0) return 27;
  // Room for the terminating zero, and for cells that stay on the row.
  const std::size_t row_room = x >= 0 && x < kScreenWidth ? static_cast<std::size_t>((kScreenWidth - x) / 8) : 0;
  // The smallest of three limits wins: with size 10, maximum 20 and room for 5 cells, 5 characters
  // are accepted. At a limit of 0 Enter and Escape still work.
  const std::size_t limit = std::min({maximum, size - 1, row_room});
  int pen = x;
  std::size_t n = 0;
  for (;;) {
    while (!vpc::dos_key_waiting()) {
      // XOR twice with the same colour restores the pixels, so the cursor is off the screen
      // whenever the loop ends and a key is handled.
      xor_rect(static_cast<std::int16_t>(pen), static_cast<std::int16_t>(y), static_cast<std::int16_t>(pen + 7),
               static_cast<std::int16_t>(y + 7), colour);
      xor_rect(static_cast<std::int16_t>(pen), static_cast<std::int16_t>(y), static_cast<std::int16_t>(pen + 7),
               static_cast<std::int16_t>(y + 7), colour);
    }
    const std::uint8_t k = vpc::dos_read_key();
    if (k == 8) {
      // Backspace on an empty line does nothing, which keeps pen from moving left of x.
      if (n > 0) {
        pen -= 8;
        --n;
        fill_rect(static_cast<std::int16_t>(pen), static_cast<std::int16_t>(y), static_cast<std::int16_t>(pen + 7),
                  static_cast<std::int16_t>(y + 7), erase);
      }
    } else if (k == 13) {
      buf[n] = 0;
      return 13;
    } else if (k == 27) {
      buf[0] = 0;
      // Once the limit is reached, further characters are dropped without a sign; Backspace makes
      // room again.
      return 27;
    } else if (n < limit) {
      buf[n++] = static_cast<char>(k);
      draw_char(glyph, pen, y, k, colour);
      pen += 8;
    }
  }
}

}  // namespace

void small_font_load(const char* name) {
  vpc::DosFile f;
  const std::size_t got = f.open(name) ? f.read(small_font, kSmallFontFileBytes) : 0;
  // Clears what the file did not supply, so a missing or short file gives blank glyphs instead of
  // leftovers of an earlier font.
  std::memset(small_font + got, 0, kSmallFontFileBytes - got);
}

void small_glyph_draw(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint8_t colour) {
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const int px = x + c, py = y + r;
      // Coordinates are tested as int after adding the offset, so glyphs partly off any edge show
      // their visible part.
      if ((glyph[r] & (0x80 >> c)) && px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight) {
        draw_target->pixels[py * kScreenWidth + px] = colour;
      }
    }
  }
}

void small_char(std::int16_t x, std::int16_t y, std::uint8_t ch, std::uint8_t colour) {
  draw_char(loaded_glyph, x, y, ch, colour);
}

std::uint16_t small_text(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour) {
  return draw_text(loaded_glyph, x, y, s, colour);
}

std::uint16_t small_printf(std::int16_t x, std::int16_t y, std::uint8_t colour, const char* format, ...) {
  char buf[128];
  va_list args;
  va_start(args, format);
  // Output is cut to 127 characters and a terminating zero; the return value counts what was kept.
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return small_text(x, y, buf, colour);
}

std::uint16_t small_input(std::int16_t x, std::int16_t y, char* buf, std::size_t size, std::uint8_t colour,
                          std::uint8_t erase) {
  // SIZE_MAX drops out of the minimum, leaving the buffer size and the room on the row as limits.
  return input(loaded_glyph, x, y, buf, size, SIZE_MAX, colour, erase);
}

std::uint16_t small_input_max(std::int16_t x, std::int16_t y, char* buf, std::size_t size, std::uint16_t maximum,
                              std::uint8_t colour, std::uint8_t erase) {
  return input(loaded_glyph, x, y, buf, size, maximum, colour, erase);
}

void ext_char(std::int16_t x, std::int16_t y, std::uint8_t ch, std::uint8_t colour) {
  draw_char(ext_glyph, x, y, ch, colour);
}

std::uint16_t ext_text(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour) {
  return draw_text(ext_glyph, x, y, s, colour);
}

std::uint16_t ext_printf(std::int16_t x, std::int16_t y, std::uint8_t colour, const char* format, ...) {
  char buf[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return ext_text(x, y, buf, colour);
}

std::uint16_t ext_input(std::int16_t x, std::int16_t y, char* buf, std::size_t size, std::uint8_t colour,
                        std::uint8_t erase) {
  return input(ext_glyph, x, y, buf, size, SIZE_MAX, colour, erase);
}

std::uint16_t ext_input_max(std::int16_t x, std::int16_t y, char* buf, std::size_t size, std::uint16_t maximum,
                            std::uint8_t colour, std::uint8_t erase) {
  // `maximum` can only tighten the limit; it does not override the buffer size or the row's end.
  return input(ext_glyph, x, y, buf, size, maximum, colour, erase);
}
