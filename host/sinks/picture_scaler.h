// The screen scaled up for a recording, sharp and smooth at once: each pixel
// made an integer block (the smallest multiple at least the target size),
// then a bilinear step to the target, as the window's smooth scaling does.
// Either as RGB, or straight into the 4:2:0 YUV the lossy codecs take.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vpc {

class PictureScaler {
 public:
  PictureScaler(int src_w, int src_h, int out_w, int out_h);

  // 0xFFRRGGBB pixels in, the same out; `out_stride` in pixels.
  void scale(const std::uint32_t* src, std::uint32_t* out, std::ptrdiff_t out_stride);

  // The same picture in BT.709 limited-range 4:2:0: the luma of each
  // scaled pixel, the colour of each 2x2 block of them averaged (sited at
  // the block's centre). Computed from the source's own colours, so it
  // costs a fraction of scaling the RGB and converting that. Even sizes.
  struct Yuv420 {
    std::uint8_t* planes[3];  // Y, Cb, Cr
    std::ptrdiff_t strides[3];
  };
  void scale_yuv420(const std::uint32_t* src, const Yuv420& out);

  int prescale() const { return prescale_; }

 private:
  // out = src[a] * (256 - w) + src[b] * w, in 1/256ths.
  struct Tap {
    int a, b;
    std::uint32_t w;
  };
  static std::vector<Tap> taps(int src, int out, int prescale);
  static bool same_reading(const Tap& x, const Tap& y);
  bool row_changed(std::vector<std::uint32_t>& seen, bool known, const std::uint32_t* src, int y) const;

  int src_w_, src_h_, out_w_, out_h_, prescale_;
  std::vector<Tap> columns_, rows_;
  // The source rows scaled across, kept for the rows of the next picture
  // that are as they were in the last (seen_*). For YUV also the source's
  // planes; luma at the full width, colour at half, in 1/256ths of a level.
  std::vector<std::uint32_t> wide_, seen_rgb_;
  std::vector<std::uint16_t> source_[3], wide_luma_, wide_colour_[2];
  std::vector<std::uint32_t> seen_yuv_;
};

}  // namespace vpc
