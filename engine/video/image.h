// Blocks and Images. Every loader returns a Block: bytes from the heap that
// know how many they are. An Image is a Block laid out as a 16-bit width,
// a 16-bit height (little-endian) and then width x height palette indices
// row by row; colour 0 is transparent for the transparent draws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using Block = std::vector<std::uint8_t>;
using BlockPtr = std::unique_ptr<Block>;
using Image = Block;
using ImagePtr = std::unique_ptr<Image>;

constexpr std::size_t kImageHeaderBytes = 4;

inline std::uint16_t image_width(const Image& img) {
  return img.size() >= 2 ? static_cast<std::uint16_t>(img[0] | (img[1] << 8)) : 0;
}
inline std::uint16_t image_height(const Image& img) {
  return img.size() >= 4 ? static_cast<std::uint16_t>(img[2] | (img[3] << 8)) : 0;
}
inline const std::uint8_t* image_pixels(const Image& img) { return img.data() + kImageHeaderBytes; }
inline std::uint8_t* image_pixels(Image& img) { return img.data() + kImageHeaderBytes; }

// Rows of the picture that the block really holds: a header may promise
// more than a short block has.
inline int image_rows_present(const Image& img) {
  const int w = image_width(img), h = image_height(img);
  if (w == 0 || img.size() < kImageHeaderBytes) return 0;
  const std::size_t rows = (img.size() - kImageHeaderBytes) / static_cast<std::size_t>(w);
  return rows < static_cast<std::size_t>(h) ? static_cast<int>(rows) : h;
}

// Pixel bytes the block really holds (width x height when it is whole).
inline std::size_t image_pixels_present(const Image& img) {
  return img.size() > kImageHeaderBytes ? img.size() - kImageHeaderBytes : 0;
}

// A new Image of w x h pixels, all 0, its header filled in.
ImagePtr image_new(std::uint16_t w, std::uint16_t h);
