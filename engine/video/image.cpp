/*
 * Allocates a zeroed Image and writes its little-endian header; the size_t product keeps large
 * sizes from overflowing int.
 */
#include "engine/video/image.h"

ImagePtr image_new(std::uint16_t w, std::uint16_t h) {
  auto img = std::make_unique<Image>(kImageHeaderBytes + std::size_t{w} * h);
  (*img)[0] = static_cast<std::uint8_t>(w);
  (*img)[1] = static_cast<std::uint8_t>(w >> 8);
  (*img)[2] = static_cast<std::uint8_t>(h);
  (*img)[3] = static_cast<std::uint8_t>(h >> 8);
  return img;
}
