/*
 * Fills draw_target from the background pages by cutting the view where it crosses a page edge and
 * copying each piece with blit_copy. Offsets of either sign are first wrapped into the
 * background's size. The source corners passed to copy are inclusive.
 */
#include "engine/sprite/scroll.h"

#include "engine/video/blit.h"
#include "engine/video/pages.h"

namespace {

constexpr int W = kScreenWidth, H = kScreenHeight;

int wrap(int v, int n) {
  const int r = v % n;
  return r < 0 ? r + n : r;
}

void copy(const Page* src, int sx1, int sy1, int sx2, int sy2, int dx, int dy) {
  blit_copy(src->pixels, sx1, sy1, sx2, sy2, W, draw_target->pixels, dx, dy, W);
}

}  // namespace

void scroll_horizontal(std::int16_t offset) {
  int s = wrap(offset, 2 * W);
  // h picks the page at the left edge and s the column within it. An offset of -10 wraps to 2W -
  // 10, so pages[3] supplies its last 10 columns and pages[2] the rest.
  const int h = s / W;
  s -= h * W;
  const Page* a = pages[2 + h];
  const Page* b = pages[2 + (h + 1) % 2];
  copy(a, s, 0, W - 1, H - 1, 0, 0);
  if (s != 0) copy(b, 0, 0, s - 1, H - 1, W - s, 0);
}

void scroll_vertical(std::int16_t offset) {
  int s = wrap(offset, 2 * H);
  const int h = s / H;
  s -= h * H;
  const Page* a = pages[2 + h];
  const Page* b = pages[2 + (h + 1) % 2];
  copy(a, 0, s, W - 1, H - 1, 0, 0);
  // At s = 0 the first copy already fills the screen and this rectangle would end at row -1.
  if (s != 0) copy(b, 0, 0, W - 1, s - 1, 0, H - s);
}

void scroll_wrap(std::int16_t x, std::int16_t y) {
  const int sx = wrap(x, W), sy = wrap(y, H);
  const Page* p = pages[2];
  // Up to four pieces: the main one, then the parts wrapped in x, in y and in both.
  copy(p, sx, sy, W - 1, H - 1, 0, 0);
  if (sx != 0) copy(p, 0, sy, sx - 1, H - 1, W - sx, 0);
  if (sy != 0) copy(p, sx, 0, W - 1, sy - 1, 0, H - sy);
  if (sx != 0 && sy != 0) copy(p, 0, 0, sx - 1, sy - 1, W - sx, H - sy);
}
