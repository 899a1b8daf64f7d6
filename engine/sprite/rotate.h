// Images turned by whole degrees and scaled in 1/32 steps, and one image
// column stretched to a height; both opaque, straight onto draw_target.
#pragma once
#include <array>
#include <cstdint>

#include "engine/video/image.h"

// 8192 x sin(i degrees), rounded, for i = 0..90.
extern const std::array<std::uint16_t, 91> sine_table;

// Centred on (x, y); returns the scaled box's width (0 when nothing is
// drawn: a scale of 0, or sizes past the 16-bit limits).
std::int16_t sprite_draw_rotated(std::int16_t x, std::int16_t y, const Image* image, std::uint16_t scale,
                                 std::int16_t angle);
void sprite_column_stretch(std::int16_t x, std::int16_t y, const Image* image, std::int16_t column,
                           std::int16_t count);
