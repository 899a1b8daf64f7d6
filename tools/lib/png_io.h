// Indexed PNG files for the data tools: 8-bit palette images in and out.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qz {

// 256 entries of 8-bit red, green, blue: the palette of a PNG or a PCX
// file, or of QZ.PAL.
using Palette8 = std::array<std::uint8_t, 768>;

struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width x height palette indices
  Palette8 palette{};
};

// Reads an 8-bit (or smaller) palette PNG; false with `error` set otherwise.
bool read_indexed_png(const std::string& path, IndexedPicture& out, std::string& error);
bool write_indexed_png(const std::string& path, const IndexedPicture& picture);

}  // namespace qz
