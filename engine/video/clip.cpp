/*
 * Places pictures on draw_target by cutting them to a window and passing the remaining rectangle
 * to a raw blit, which does no clipping. Image draws go through draw_cut_image to draw_cut, while
 * header-less blocks enter at draw_cut directly. Plain images and blocks obey the adjustable
 * clip_window; sprites always use the full screen. The overlap test and the screen capture do
 * their own bounds work and ignore both windows.
 */
#include "engine/video/clip.h"

#include <algorithm>

#include "engine/video/blit.h"
#include "engine/video/pages.h"

ClipWindow clip_window = {0, 0, 319, 199};

namespace {

constexpr ClipWindow kScreenWindow = {0, 0, 319, 199};

// The part of a w x h picture at (x, y) inside the window, as a source
// rectangle and a destination corner; false when nothing is inside.
struct Cut {
  int sx, sy, w, h, dx, dy;
};
// With x = -10, w = 30 and the full window, sx is 10, dx is 0 and the width left is min(19, 319) -
// 0 + 1 = 20. A reversed window yields a width or height below 1, so the result is false.
bool cut(int x, int y, int w, int h, const ClipWindow& win, Cut& c) {
  c.sx = x < win.x1 ? win.x1 - x : 0;
  c.sy = y < win.y1 ? win.y1 - y : 0;
  c.dx = x + c.sx;
  c.dy = y + c.sy;
  c.w = std::min(x + w - 1, int{win.x2}) - c.dx + 1;
  c.h = std::min(y + h - 1, int{win.y2}) - c.dy + 1;
  return c.sx < w && c.sy < h && c.w > 0 && c.h > 0;
}

// The window must lie on the page for the raw blits below it.
ClipWindow on_page(const ClipWindow& w) {
  return {std::max<std::int16_t>(w.x1, 0), std::max<std::int16_t>(w.y1, 0), std::min<std::int16_t>(w.x2, 319),
          std::min<std::int16_t>(w.y2, 199)};
}

// The blits take inclusive source corners, hence the - 1, and w serves as the source row length
// because rows are stored without padding.
template <typename Blit>
void draw_cut(int x, int y, const std::uint8_t* pixels, int w, int rows, const ClipWindow& win, Blit blit) {
  Cut c;
  if (!pixels || w <= 0 || rows <= 0 || !cut(x, y, w, rows, on_page(win), c)) return;
  blit(pixels, c.sx, c.sy, c.sx + c.w - 1, c.sy + c.h - 1, w, draw_target->pixels, c.dx, c.dy, kScreenWidth);
}

template <typename Blit>
void draw_cut_image(int x, int y, const Image* img, const ClipWindow& win, Blit blit) {
  if (!img) return;
  // Uses the rows the block holds, not the header's height: a 10 x 10 header with 55 pixel bytes
  // draws 5 rows.
  draw_cut(x, y, image_pixels(*img), image_width(*img), image_rows_present(*img), win, blit);
}

}  // namespace

void draw_image(std::int16_t x, std::int16_t y, const Image* img) { draw_cut_image(x, y, img, clip_window, blit_copy); }

void draw_image_or(std::int16_t x, std::int16_t y, const Image* img) { draw_cut_image(x, y, img, clip_window, blit_or); }

void draw_sprite(std::int16_t x, std::int16_t y, const Image* img) {
  draw_cut_image(x, y, img, kScreenWindow, blit_transparent);
}

// The lambda carries the table through the common blit signature. Transparency is decided on the
// source pixel, so a nonzero index that maps to 0 is still written.
void draw_sprite_remapped(std::int16_t x, std::int16_t y, const Image* img, const std::uint8_t* table) {
  if (!table) return;
  draw_cut_image(x, y, img, kScreenWindow,
                 [table](BlitSrc s, int sx1, int sy1, int sx2, int sy2, int sp, BlitDst d, int dx, int dy, int dp) {
                   blit_translate(s, sx1, sy1, sx2, sy2, sp, d, dx, dy, dp, table);
                 });
}

// blit_mirror counts sx from the right end of the row, so cutting 10 columns at the screen's left
// drops the picture's last 10 columns.
void draw_sprite_mirrored(std::int16_t x, std::int16_t y, const Image* img) {
  draw_cut_image(x, y, img, kScreenWindow, blit_mirror);
}

// There is no header to check against, so pixels must hold w x h bytes.
void draw_block(std::int16_t x, std::int16_t y, const std::uint8_t* pixels, std::uint16_t w, std::uint16_t h) {
  draw_cut(x, y, pixels, w, h, clip_window, blit_copy);
}

void draw_block_transparent(std::int16_t x, std::int16_t y, const std::uint8_t* pixels, std::uint16_t w,
                            std::uint16_t h) {
  draw_cut(x, y, pixels, w, h, clip_window, blit_transparent);
}

int sprites_overlap(std::int16_t xa, std::int16_t ya, const Image* a, std::int16_t xb, std::int16_t yb,
                    const Image* b) {
  if (!a || !b) return 0;
  const int wa = image_width(*a), ha = image_rows_present(*a);
  const int wb = image_width(*b), hb = image_rows_present(*b);
  // Boxes that merely touch pass this test, but then left exceeds right or top exceeds bottom, and
  // the loops find nothing.
  if (xb + wb < xa || xa + wa < xb || yb + hb < ya || ya + ha < yb) return 0;
  const int left = std::max<int>(xa, xb), right = std::min(xa + wa - 1, xb + wb - 1);
  const int top = std::max<int>(ya, yb), bottom = std::min(ya + ha - 1, yb + hb - 1);
  const std::uint8_t* pa = image_pixels(*a);
  const std::uint8_t* pb = image_pixels(*b);
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      if (pa[(row - ya) * wa + (col - xa)] && pb[(row - yb) * wb + (col - xb)]) return 1;
    }
  }
  return 0;
}

ImagePtr capture_screen_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (w <= 0 || h <= 0) return nullptr;
  ImagePtr img = image_new(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
  // Reads the visible screen, not draw_target, so a back buffer must be presented first to be
  // captured.
  const std::uint8_t* screen = screen_page()->pixels;
  std::uint8_t* out = image_pixels(*img);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const int sx = x1 + col, sy = y1 + row;
      // Skipped positions keep the 0 that image_new put there.
      if (sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight) out[row * w + col] = screen[sy * kScreenWidth + sx];
    }
  }
  return img;
}
