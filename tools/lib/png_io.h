// Indexed PNG files for the data tools: 8-bit palette images in and out.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/util/problem.h"

namespace qz {

// 256 entries of 8-bit red, green, blue: the palette of a PNG or a PCX
// file, or of QZ.PAL.
using Palette8 = std::array<std::uint8_t, 768>;

struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width x height palette indices
  Palette8 palette{};
};

// Any PNG as 8-bit red, green, blue and alpha.
struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width x height x 4
  bool has_alpha = false;            // the file has an alpha channel or a transparent colour
};

// The largest picture a reader takes, checked on the PNG's header before
// anything is allocated.
struct PngLimit {
  int max_width, max_height;
  std::size_t max_pixels;
  const char* what;  // "a picture for the screen", ...
};
inline constexpr PngLimit kScreenPicture{320, 200, 320 * 200, "a picture for the screen"};
inline constexpr PngLimit kImageRecord{65535, 65535, 65535 - 4, "an Image record"};

// An 8-bit (or smaller) palette PNG, or why it cannot be read as one.
vpc::Result<IndexedPicture> read_indexed_png(const std::string& path, const PngLimit& limit);
// Any PNG (palette, grey or colour, with or without alpha).
vpc::Result<RgbaPicture> read_rgba_png(const std::string& path, const PngLimit& limit);
// Nothing, or why it could not be written (the system's reason).
vpc::Problem write_indexed_png(const std::string& path, const IndexedPicture& picture);

}  // namespace qz
