/*
 * Combines, outlines and paints glyph bitmaps of 16 rows. Merging and outlining change bitmaps in
 * memory; the drawing functions turn set bits into pixels on draw_target and leave clear bits
 * transparent. Drawing tests once whether the whole cell is on the page and checks single pixels
 * only when it is not.
 */
#include "engine/text/glyph.h"

#include <cstring>

#include "engine/video/pages.h"

std::uint16_t row_delay_ms = 5;

namespace {

bool box_inside(int x, int y, int width) {
  return x >= 0 && y >= 0 && x + width <= kScreenWidth && y + 16 <= kScreenHeight;
}

void plot(int x, int y, std::uint8_t c, bool inside) {
  if (inside || (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)) {
    draw_target->pixels[y * kScreenWidth + x] = c;
  }
}

// kBytes is the number of bytes in a row. The colour goes up by one per row, blank rows included,
// so the shading depends on height in the cell and not on the ink.
template <int kBytes>
void draw_shaded(int x, int y, const std::uint8_t* glyph, std::uint8_t colour) {
  const bool inside = box_inside(x, y, kBytes * 8);
  for (int r = 0; r < 16; ++r, ++colour) {
    for (int b = 0; b < kBytes; ++b) {
      const std::uint8_t bits = glyph[r * kBytes + b];
      if (!bits) continue;
      for (int k = 0; k < 8; ++k) {
        if (bits & (0x80 >> k)) plot(x + b * 8 + k, y + r, colour, inside);
      }
    }
  }
}

}  // namespace

// ORs into dst, so dst must hold zeros or the parts merged so far.
void glyph_merge(const std::uint8_t* src, std::uint8_t* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] |= src[i];
}

void glyph_outline(std::uint8_t* glyph, int n) {
  const int bytes_per_row = n / 16;
  std::uint8_t g[32], o[32];
  // Growth is read from the untouched copy g and written to o; growing in place would spread new
  // pixels again from row to row.
  std::memcpy(g, glyph, static_cast<std::size_t>(n));
  std::memcpy(o, glyph, static_cast<std::size_t>(n));
  auto spread = [](std::uint8_t b) { return static_cast<std::uint8_t>(b | (b >> 1) | (b << 1)); };
  for (int i = 0; i < n; ++i) o[i] |= spread(g[i]);
  for (int r = 0; r < 16; ++r) {
    for (int b = 0; b < bytes_per_row; ++b) {
      const std::uint8_t s = spread(g[r * bytes_per_row + b]);
      if (r < 15) o[(r + 1) * bytes_per_row + b] |= s;
      if (r > 0) o[(r - 1) * bytes_per_row + b] |= s;
    }
  }
  // o contains all of g, so the XOR removes the ink and leaves the ring. A lone pixel 0x10 spreads
  // to 0x38 in three rows, and its own row becomes 0x28.
  for (int i = 0; i < n; ++i) glyph[i] = o[i] ^ g[i];
}

void glyph_draw(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, int width, std::uint8_t colour,
                std::uint8_t mode) {
  const bool inside = box_inside(x, y, width);
  std::uint8_t c = colour;
  int row_counter = 0;
  bool toggle = false;
  int bit = 0;
  for (int r = 0; r < 16; ++r) {
    // `bit` runs on across rows, which works because width is a multiple of 8. The colour steps
    // below happen for clear bits too, so gradients stay fixed to the cell.
    for (int k = 0; k < width; ++k, ++bit) {
      if (glyph[bit >> 3] & (0x80 >> (bit & 7))) plot(x + k, y + r, c, inside);
      switch (mode) {
        case 4:
        case 6:
          ++c;
          break;
        case 5:
          // Steps on every second column, so columns 0 and 1 share a colour, as do 2 and 3.
          if (toggle) ++c;
          toggle = !toggle;
          break;
        default:
          break;
      }
    }
    switch (mode) {
      case 1:
        ++c;
        break;
      case 2:
      case 3:
        ++row_counter;
        // Rises for seven rows and then falls: row 0 has the base colour, row 7 the base plus 7,
        // row 15 the base minus 1.
        c = static_cast<std::uint8_t>(row_counter < 8 ? c + 1 : c - 1);
        break;
      case 4:
        c = colour;
        break;
      case 5:
        // The row's starting colour rises after every odd row, so rows 0 and 1 start at the base
        // and rows 2 and 3 one higher.
        if (r & 1) ++row_counter;
        c = static_cast<std::uint8_t>(colour + row_counter);
        toggle = false;
        break;
      case 6:
        ++row_counter;
        c = static_cast<std::uint8_t>(colour + row_counter);
        break;
      case 7:
        ++c;
        spin_delay(row_delay_ms);
        break;
      default:
        break;
    }
  }
}

void glyph_draw_narrow_shaded(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint8_t colour) {
  draw_shaded<1>(x, y, glyph, colour);
}

void glyph_draw_wide_shaded(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint8_t colour) {
  draw_shaded<2>(x, y, glyph, colour);
}
