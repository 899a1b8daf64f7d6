// Glyph bitmaps: narrow (8x16, a byte a row) and wide (16x16, two bytes a
// row), bit 7 the leftmost pixel, set bits ink.
#pragma once
#include <cstdint>

extern std::uint16_t row_delay_ms;  // the pause after each row in colour mode 7

void glyph_merge(const std::uint8_t* src, std::uint8_t* dst, int n);
// Replaces the glyph (16 or 32 bytes) by the ring of pixels around its ink.
void glyph_outline(std::uint8_t* glyph, int n);
// Ink pixels of a 16-row glyph of `width` columns (8 or 16) at (x, y), in
// colour mode 0-127 from base colour `colour`. Pixels off the page are dropped.
void glyph_draw(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, int width, std::uint8_t colour,
                std::uint8_t mode);
void glyph_draw_narrow_shaded(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint8_t colour);
void glyph_draw_wide_shaded(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint8_t colour);
