// The screen scaled up for a recording, sharp and smooth at once: each pixel
// made an integer block (the smallest multiple at least the target size),
// then a bilinear step to the target, as the window's smooth scaling does.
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

  int prescale() const { return prescale_; }

 private:
  // out = src[a] * (256 - w) + src[b] * w, in 1/256ths.
  struct Tap {
    int a, b;
    std::uint32_t w;
  };
  static std::vector<Tap> taps(int src, int out, int prescale);

  int src_w_, src_h_, out_w_, out_h_, prescale_;
  std::vector<Tap> columns_, rows_;
  std::vector<std::uint32_t> wide_;  // the source rows scaled across
};

}  // namespace vpc
