// The ending: a text crawl over a star field, then the closing picture.
#pragma once
#include <array>
#include <cstdint>

#include "engine/video/image.h"

struct Star {
  std::int16_t x, y, speed;
  std::uint8_t colour;
};

extern ImagePtr crawl_image[2];    // 320x200 Images in 65536-byte blocks
extern ImagePtr ending_sprite[8];  // DEMO.IMG entries 0-7
extern std::array<Star, 100> stars;

void load_ending_sprites();
void stars_init();
void stars_step();
void ending_crawl();
void final_picture();
