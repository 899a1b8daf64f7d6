// Ordinary pictures to the colours of a palette: each pixel to the nearest
// entry (by squared distance in 8-bit red, green, blue), optionally with
// Floyd-Steinberg error diffusion; transparent pixels to colour 0.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/lib/png_io.h"

namespace qz {

struct ColourMapOptions {
  bool dither = false;
  // Entries the opaque pixels may take: 1-255 when the picture has
  // transparency (colour 0 is then the transparent one), else 0-255.
  bool keep_zero_for_transparency = true;
};

// The picture's pixels as palette indices, row by row.
std::vector<std::uint8_t> map_to_palette(const RgbaPicture& picture, const Palette8& palette,
                                         const ColourMapOptions& options);

}  // namespace qz
