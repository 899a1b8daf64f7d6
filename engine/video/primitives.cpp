/*
 * Draws pixels, lines, frames and rectangles straight into draw_target, and recolours rectangles
 * through one shared table. Lines and frames go pixel by pixel through put_pixel or xor_pixel,
 * which test every coordinate; rectangles are clipped once by clip_rect and then written row by
 * row without further tests. Recolouring takes two steps: a build_remap_ function fills
 * remap_table from a palette, then remap_rect passes pixels through it, so the table built last is
 * the one in use.
 */
#include "engine/video/primitives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/video/pages.h"

// Starts as all zeros, so remap_rect turns its rectangle to colour 0 until a table has been built.
std::uint8_t remap_table[256] = {};

namespace {

bool on_page(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// Makes no range test of its own: on_page or clip_rect has to come first, or the address may lie
// outside the page.
std::uint8_t* at(int x, int y) { return draw_target->pixels + y * kScreenWidth + x; }

// The rectangle's rows as far as they lie on the page; false when none do.
struct Rows {
  int x1, y1, x2, y2;
};
bool clip_rect(int x1, int y1, int x2, int y2, Rows& r) {
  // Both corners are inclusive: x from -5 to 10 becomes 0 to 10, eleven pixels. A reversed or
  // wholly outside rectangle ends with x1 > x2 or y1 > y2 and is refused.
  r = {std::max(x1, 0), std::max(y1, 0), std::min(x2, kScreenWidth - 1), std::min(y2, kScreenHeight - 1)};
  return r.x1 <= r.x2 && r.y1 <= r.y2;
}

// For each palette entry, adds the tint (r, g, b), blends the sum, and searches the same palette
// for the nearest colour by summed component differences. That is 256 x 256 comparisons, so a
// table is built once and then used for many pixels.
template <typename Blend>
void build_remap(const Palette& pal, std::int16_t r, std::int16_t g, std::int16_t b, Blend blend) {
  const std::int16_t v[3] = {r, g, b};
  for (int i = 0; i < 256; ++i) {
    int t[3];
    // The blend has to land in 0..255, because the cast keeps only the low 8 bits: halving 40 + 20
    // gives 30, while halving -2 gives -1, stored as 255.
    for (int c = 0; c < 3; ++c) t[c] = static_cast<std::uint8_t>(blend(static_cast<std::int16_t>(pal[i * 3 + c] + v[c])));
    // No distance exceeds 3 * 255 = 765, so entry 0 beats this start value; the strict comparison
    // below leaves ties with the lowest index.
    int best = 32767, best_j = 0;
    for (int j = 0; j < 256; ++j) {
      const int d = std::abs(pal[j * 3] - t[0]) + std::abs(pal[j * 3 + 1] - t[1]) + std::abs(pal[j * 3 + 2] - t[2]);
      if (d < best) {
        best = d;
        best_j = j;
      }
    }
    remap_table[i] = static_cast<std::uint8_t>(best_j);
  }
}

}  // namespace

void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
  if (on_page(x, y)) *at(x, y) = colour;
}

void xor_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
  if (on_page(x, y)) *at(x, y) ^= colour;
}

void hline(std::int16_t x1, std::int16_t y, std::int16_t x2, std::uint8_t colour) {
  // The int counter can go past 32767, so a line ending at that coordinate still stops.
  for (int x = x1; x <= x2; ++x) put_pixel(static_cast<std::int16_t>(x), y, colour);
}

void vline(std::int16_t x, std::int16_t y1, std::int16_t y2, std::uint8_t colour) {
  for (int y = y1; y <= y2; ++y) put_pixel(x, static_cast<std::int16_t>(y), colour);
}

void xor_hline(std::int16_t x1, std::int16_t y, std::int16_t x2, std::uint8_t colour) {
  for (int x = x1; x <= x2; ++x) xor_pixel(static_cast<std::int16_t>(x), y, colour);
}

void xor_vline(std::int16_t x, std::int16_t y1, std::int16_t y2, std::uint8_t colour) {
  for (int y = y1; y <= y2; ++y) xor_pixel(x, static_cast<std::int16_t>(y), colour);
}

void draw_frame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour) {
  for (int x = x1; x <= x2; ++x) {
    put_pixel(static_cast<std::int16_t>(x), y1, colour);
    put_pixel(static_cast<std::int16_t>(x), y2, colour);
  }
  for (int y = y1; y <= y2; ++y) {
    put_pixel(x1, static_cast<std::int16_t>(y), colour);
    put_pixel(x2, static_cast<std::int16_t>(y), colour);
  }
}

// Calling it again with the same arguments restores the page. When both sides are distinct, a
// corner lies on a row and a column, is flipped twice and keeps its old value.
void xor_frame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour) {
  for (int x = x1; x <= x2; ++x) {
    xor_pixel(static_cast<std::int16_t>(x), y1, colour);
    xor_pixel(static_cast<std::int16_t>(x), y2, colour);
  }
  for (int y = y1; y <= y2; ++y) {
    xor_pixel(x1, static_cast<std::int16_t>(y), colour);
    xor_pixel(x2, static_cast<std::int16_t>(y), colour);
  }
}

void fill_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour) {
  Rows r;
  if (!clip_rect(x1, y1, x2, y2, r)) return;
  for (int y = r.y1; y <= r.y2; ++y) std::memset(at(r.x1, y), colour, r.x2 - r.x1 + 1);
}

void xor_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour) {
  Rows r;
  if (!clip_rect(x1, y1, x2, y2, r)) return;
  for (int y = r.y1; y <= r.y2; ++y) {
    std::uint8_t* p = at(r.x1, y);
    for (int x = r.x1; x <= r.x2; ++x) *p++ ^= colour;
  }
}

void remap_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  Rows r;
  if (!clip_rect(x1, y1, x2, y2, r)) return;
  for (int y = r.y1; y <= r.y2; ++y) {
    std::uint8_t* p = at(r.x1, y);
    // Works in place, so a second pass maps the already mapped colours once more.
    for (int x = r.x1; x <= r.x2; ++x, ++p) *p = remap_table[*p];
  }
}

void build_remap_half(const Palette& pal, std::int16_t r, std::int16_t g, std::int16_t b) {
  build_remap(pal, r, g, b, [](std::int16_t s) { return static_cast<std::int16_t>(s >> 1); });
}

void build_remap_two_thirds(const Palette& pal, std::int16_t r, std::int16_t g, std::int16_t b) {
  build_remap(pal, r, g, b, [](std::int16_t s) { return static_cast<std::int16_t>(static_cast<std::int16_t>(s * 2) / 3); });
}

void build_remap_percent(const Palette& pal, std::int16_t r, std::int16_t g, std::int16_t b, std::int16_t percent) {
  // The product is held in 16 bits, so s * percent must stay within 32767; 63 at 50 percent is
  // 3150 / 100 = 31.
  build_remap(pal, r, g, b,
              [percent](std::int16_t s) { return static_cast<std::int16_t>(static_cast<std::int16_t>(s * percent) / 100); });
}

void draw_panel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour) {
  if (x1 + 1 < x2 - 1 && y1 + 1 < y2 - 1) {
    fill_rect(static_cast<std::int16_t>(x1 + 1), static_cast<std::int16_t>(y1 + 1), static_cast<std::int16_t>(x2 - 1),
              static_cast<std::int16_t>(y2 - 1), colour);
  }
  if (x1 < x2 && y1 < y2) {
    hline(x1, y1, x2, 15);
    vline(x1, y1, y2, 15);
    // Drawn after the light edges, so the top right and bottom left corners end up in colour 0.
    hline(x1, y2, x2, 0);
    vline(x2, y1, y2, 0);
  }
}

void draw_bevel_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t base,
                    std::uint8_t fill) {
  // Works outward from the eighth ring: with x1 = 100 and base = 32, column 107 gets 32 and column
  // 100 gets 39. The fill then starts at column 108.
  for (int i = 0; i < 8; ++i) {
    draw_frame(static_cast<std::int16_t>(x1 + 7 - i), static_cast<std::int16_t>(y1 + 7 - i),
               static_cast<std::int16_t>(x2 - 7 + i), static_cast<std::int16_t>(y2 - 7 + i),
               static_cast<std::uint8_t>(base + i));
  }
  fill_rect(static_cast<std::int16_t>(x1 + 8), static_cast<std::int16_t>(y1 + 8), static_cast<std::int16_t>(x2 - 8),
            static_cast<std::int16_t>(y2 - 8), fill);
}
