// The 320x200 screen as the DAC colours it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "host/util/problem.h"
#include "pc/devices/vga.h"

namespace vpc {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

// 0xFFRRGGBB per pixel; 6-bit DAC values widened to 8 bits.
void convert_frame(const Vga& vga, std::uint32_t* out);
// Nearest-neighbour scaling of a w x h picture to out_w x out_h pixels,
// rows `out_stride` pixels apart.
void scale_nearest(const std::uint32_t* in, int w, int h, std::uint32_t* out, int out_w, int out_h, int out_stride);
// Hash of what is shown: the pixels and the DAC in graphics mode, a fixed
// value in text mode (whose screen this machine does not draw).
std::uint64_t frame_hash(const Vga& vga);
// Writes an 8-bit RGB PNG of w x h 0xFFRRGGBB pixels (as PATH.part, then
// renamed: a file by the name is whole): nothing when it is written, else
// why not (and no partial file is left).
Problem write_png(const std::string& path, const std::uint32_t* pixels, int w, int h);

}  // namespace vpc
