// The programs' palette operations against master_palette: percentages,
// fades, single steps toward a colour or a palette.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/video/palette.h"

void set_palette_percent(std::int16_t percent);
void fade_in();   // 101 uploads from black to master_palette
void fade_out();  // 101 uploads from master_palette to black
void show_master_palette();
void black_palette();
// One unit of every DAC component toward the target.
void fade_step_to_colour(std::int16_t r, std::int16_t g, std::int16_t b);
void fade_step_to_palette(const Palette& target);
// 768 bytes at `offset` of a file, each shifted right by `shift`; null
// when the file is missing or the offset lies before its start. Bytes past
// the file's end read as 0.
std::unique_ptr<Palette> read_palette_at(const char* name, std::int16_t offset, int shift);
