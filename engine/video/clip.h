// Images drawn on draw_target with their top-left corner at (x, y), cut to
// a window; the overlap test; the screen capture.
#pragma once
#include <cstdint>

#include "engine/video/image.h"

struct ClipWindow {
  std::int16_t x1, y1, x2, y2;
};
extern ClipWindow clip_window;  // (0, 0, 319, 199) unless a user narrows it

void draw_image(std::int16_t x, std::int16_t y, const Image* img);
void draw_image_or(std::int16_t x, std::int16_t y, const Image* img);
void draw_sprite(std::int16_t x, std::int16_t y, const Image* img);
void draw_sprite_remapped(std::int16_t x, std::int16_t y, const Image* img, const std::uint8_t* table);
void draw_sprite_mirrored(std::int16_t x, std::int16_t y, const Image* img);
void draw_block(std::int16_t x, std::int16_t y, const std::uint8_t* pixels, std::uint16_t w, std::uint16_t h);
void draw_block_transparent(std::int16_t x, std::int16_t y, const std::uint8_t* pixels, std::uint16_t w,
                            std::uint16_t h);
// 1 when a position is covered by nonzero pixels of both images.
int sprites_overlap(std::int16_t xa, std::int16_t ya, const Image* a, std::int16_t xb, std::int16_t yb,
                    const Image* b);
// The rectangle of the screen as a new Image; positions off the screen read 0.
ImagePtr capture_screen_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
