#include "engine/video/blit.h"

#include <cstring>

namespace {

template <typename Pixel>
void blit_rows(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
               int dst_pitch, Pixel pixel) {
  const int w = sx2 - sx1 + 1, h = sy2 - sy1 + 1;
  const std::uint8_t* s = src + sy1 * src_pitch + sx1;
  std::uint8_t* d = dst + dy * dst_pitch + dx;
  for (int row = 0; row < h; ++row, s += src_pitch, d += dst_pitch) {
    for (int i = 0; i < w; ++i) pixel(d[i], s[i]);
  }
}

}  // namespace

void blit_copy(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
               int dst_pitch) {
  const int w = sx2 - sx1 + 1, h = sy2 - sy1 + 1;
  const std::uint8_t* s = src + sy1 * src_pitch + sx1;
  std::uint8_t* d = dst + dy * dst_pitch + dx;
  for (int row = 0; row < h; ++row, s += src_pitch, d += dst_pitch) {
    if (d > s && d < s + w) {
      // A row copied onto itself a little to the right: byte by byte from
      // the left, so what was just written is read again (a repeat).
      for (int i = 0; i < w; ++i) d[i] = s[i];
    } else {
      std::memmove(d, s, w);  // the same as a copy from the left here
    }
  }
}

void blit_or(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
             int dst_pitch) {
  blit_rows(src, sx1, sy1, sx2, sy2, src_pitch, dst, dx, dy, dst_pitch,
            [](std::uint8_t& d, std::uint8_t s) { d |= s; });
}

void blit_transparent(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
                      int dst_pitch) {
  blit_rows(src, sx1, sy1, sx2, sy2, src_pitch, dst, dx, dy, dst_pitch, [](std::uint8_t& d, std::uint8_t s) {
    if (s) d = s;
  });
}

void blit_mirror(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
                 int dst_pitch) {
  const int w = sx2 - sx1 + 1, h = sy2 - sy1 + 1;
  const std::uint8_t* s = src + sy1 * src_pitch + src_pitch - 1 - sx1;
  std::uint8_t* d = dst + dy * dst_pitch + dx;
  for (int row = 0; row < h; ++row, s += src_pitch, d += dst_pitch) {
    for (int i = 0; i < w; ++i) {
      if (s[-i]) d[i] = s[-i];
    }
  }
}

void blit_translate(BlitSrc src, int sx1, int sy1, int sx2, int sy2, int src_pitch, BlitDst dst, int dx, int dy,
                    int dst_pitch, const std::uint8_t* table) {
  blit_rows(src, sx1, sy1, sx2, sy2, src_pitch, dst, dx, dy, dst_pitch, [table](std::uint8_t& d, std::uint8_t s) {
    if (s) d = table[s];
  });
}

void blit_span_scaled(BlitSrc src_row, int first, int last, BlitDst dst_row, int start, int end) {
  const int n_src = last - first + 1, n_dst = end - start + 1, half = n_dst / 2;
  // The source's whole steps a pixel at once; the remainder then takes at
  // most one more (none when the span is empty or reversed).
  const int whole = n_src > 0 && n_dst > 0 ? n_src / n_dst : 0, rest = n_src - whole * n_dst;
  int acc = 0, i = first;
  for (int d = start; d < end; ++d) {
    acc += rest;
    i += whole;
    if (acc > half) {
      ++i;
      acc -= n_dst;
    }
    if (src_row[i]) dst_row[d] = src_row[i];
  }
}
