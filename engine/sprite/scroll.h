// The whole of draw_target as a window onto a wrapping background made of
// pages[2] and pages[3]: side by side, one above the other, or pages[2]
// alone wrapped both ways.
#pragma once
#include <cstdint>

void scroll_horizontal(std::int16_t offset);
void scroll_vertical(std::int16_t offset);
void scroll_wrap(std::int16_t x, std::int16_t y);
