// The demo kit's palette, pictures and sprites, drawn by code.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace kit {

using Palette8 = std::array<std::uint8_t, 768>;

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;
  Picture(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width) * height, 0) {}
  std::uint8_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
  void set(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) at(x, y) = c;
  }
};

// Colour ranges of the palette.
namespace colour {
constexpr int kStars = 16;      // 16-31: dim to bright white-blue
constexpr int kSky = 32;        // 32-95: night blue to violet
constexpr int kFire = 96;       // 96-127: deep red to yellow
constexpr int kOutline = 128;
constexpr int kGreen = 129;     // 129-135
constexpr int kShade = 136;     // 136-151: the prologue's rows
constexpr int kMetal = 152;     // 152-183: dark to light grey-blue
constexpr int kLand = 184;      // 184-215: teal to pale green
constexpr int kEarth = 216;     // 216-247: dark to light brown
constexpr int kLight = 248;     // 248-255: signal lights
}  // namespace colour

Palette8 make_palette();
Picture open1();
Picture space();
Picture demo02();
Picture demo03();
Picture space02();
std::vector<Picture> sprites(const std::vector<std::uint8_t>& font);  // DEMO.IMG 0-7

}  // namespace kit
