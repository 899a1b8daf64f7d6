// Pixels, lines, outlines, fills and colour remaps on draw_target. None of
// them clips by contract; coordinates outside the page are dropped rather
// than written anywhere.
#pragma once
#include <cstdint>

#include "engine/video/palette.h"

// Declares the drawing calls and the table they recolour through. Plain calls overwrite pixels,
// xor_ calls flip them so that the same call repeated restores the page, and remap_rect replaces
// each pixel by its entry in this table. Fill the table with a build_remap_ call before using
// remap_rect; each such call replaces the previous table.
extern std::uint8_t remap_table[256];

void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour);
void xor_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour);
void hline(std::int16_t x1, std::int16_t y, std::int16_t x2, std::uint8_t colour);
void vline(std::int16_t x, std::int16_t y1, std::int16_t y2, std::uint8_t colour);
void xor_hline(std::int16_t x1, std::int16_t y, std::int16_t x2, std::uint8_t colour);
void xor_vline(std::int16_t x, std::int16_t y1, std::int16_t y2, std::uint8_t colour);
void draw_frame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour);
void xor_frame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour);
void fill_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour);
void xor_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour);
void remap_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void build_remap_half(const Palette& pal, std::int16_t r, std::int16_t g, std::int16_t b);
void build_remap_two_thirds(const Palette& pal, std::int16_t r, std::int16_t g, std::int16_t b);
void build_remap_percent(const Palette& pal, std::int16_t r, std::int16_t g, std::int16_t b, std::int16_t percent);
// Corners are inclusive; the edges use the fixed colours 15 and 0, and only the interior takes
// `colour`.
void draw_panel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour);
// Uses eight colours from `base` up, the highest outermost, around `fill`.
void draw_bevel_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t base,
                    std::uint8_t fill);
