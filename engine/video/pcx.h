// 256-colour PCX pictures: one 8-bit plane, run-length coded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/video/image.h"
#include "engine/video/palette.h"

constexpr int kPcxHeaderBytes = 128;

// The picture as a new Image, at most 320 x 200; null when the file is
// missing or its header is short.
ImagePtr load_pcx(const char* name);
// Decodes into a caller's Image buffer of `size` bytes with the picture's
// origin at (x, y); nothing is written outside the buffer, and nothing at
// all when the file is missing or its header is short.
void decode_pcx_into(std::uint8_t* image, std::size_t size, std::int16_t x, std::int16_t y, const char* name);
// The last 768 bytes of the file, 8-bit components; null when the file is
// missing. A file shorter than that reads as zeros past its start.
std::unique_ptr<Palette> read_pcx_palette(const char* name);
