// The DAC's 256 colours: upload, read-back and the palette file.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

// 256 entries of red, green, blue; 6-bit values 0-63.
using Palette = std::array<std::uint8_t, 768>;

void set_palette(const Palette& pal);
void get_palette(Palette& pal);
// The 768 bytes of a palette file, components as stored (8-bit); null
// when the file cannot be opened. A short file reads as zeros past its end.
std::unique_ptr<Palette> read_palette_file(const char* name);
void load_palette(const char* name);
