/*
 * Turns RGBA pixels into palette indices in one pass, row by row from the left, because with
 * dithering each opaque pixel's colour error is pushed on to neighbours not yet visited.
 */
#include "tools/lib/colour_map.h"

#include <algorithm>
#include <array>

namespace qz {

namespace {

int nearest(const Palette8& pal, int first, int r, int g, int b) {
  int best = first, best_d = 1 << 30;
  for (int i = first; i < 256; ++i) {
    const int dr = pal[i * 3] - r, dg = pal[i * 3 + 1] - g, db = pal[i * 3 + 2] - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_d) best = i, best_d = d;  // the lowest index wins a tie
  }
  return best;
}

}  // namespace

std::vector<std::uint8_t> map_to_palette(const RgbaPicture& picture, const Palette8& palette,
                                         const ColourMapOptions& options) {
  const int w = picture.width, h = picture.height;
  const int first = options.keep_zero_for_transparency && picture.has_alpha ? 1 : 0;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h, 0);
  // The error carried to this row and the next, per pixel and component.
  std::vector<std::array<int, 3>> here(w + 2), below(w + 2);
  for (int y = 0; y < h; ++y) {
    // After the swap this holds the finished row's errors, which would otherwise be added again
    // two rows further down.
    std::fill(below.begin(), below.end(), std::array<int, 3>{});
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = picture.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      if (picture.has_alpha && p[3] < 128) continue;  // transparent: colour 0
      std::array<int, 3> want{};
      for (int c = 0; c < 3; ++c) want[c] = std::clamp(p[c] + (options.dither ? here[x + 1][c] / 16 : 0), 0, 255);
      const int i = nearest(palette, first, want[0], want[1], want[2]);
      out[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(i);
      if (!options.dither) continue;
      for (int c = 0; c < 3; ++c) {
        const int e = want[c] - palette[i * 3 + c];
        // Slot x + 1 belongs to pixel x, so the spare slot at each end takes what falls off the
        // row's edges. Shares stay in sixteenths until read: an error of 16 sends 7 right and 3, 5
        // and 1 below.
        here[x + 2][c] += e * 7;
        below[x][c] += e * 3;
        below[x + 1][c] += e * 5;
        below[x + 2][c] += e;
      }
    }
    std::swap(here, below);
  }
  return out;
}

}  // namespace qz
