#include "host/sinks/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vpc {

namespace {

// Both pixels weighed in one go: red and blue in one 32-bit word, alpha and
// green in another, eight bits of headroom above each.
inline std::uint32_t blend(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  if (p == q || w == 0) return p;
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = ((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * w + 0x800080u) >> 8 & 0xFF00FFu;
  const std::uint32_t ag = (((p >> 8) & 0xFF00FFu) * v + ((q >> 8) & 0xFF00FFu) * w + 0x800080u) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

PictureScaler::PictureScaler(int src_w, int src_h, int out_w, int out_h)
    : src_w_(src_w), src_h_(src_h), out_w_(out_w), out_h_(out_h) {
  prescale_ = std::max(1, static_cast<int>(std::ceil(std::max(double(out_w) / src_w, double(out_h) / src_h))));
  columns_ = taps(src_w, out_w, prescale_);
  rows_ = taps(src_h, out_h, prescale_);
  wide_.resize(static_cast<std::size_t>(src_h) * out_w);
}

// Output pixel i samples the prescaled line at its centre, between two of
// its pixels, which stand for source pixels a and b.
std::vector<PictureScaler::Tap> PictureScaler::taps(int src, int out, int prescale) {
  const int big = src * prescale;
  std::vector<Tap> t(out);
  for (int i = 0; i < out; ++i) {
    const double u = std::clamp((i + 0.5) * big / out - 0.5, 0.0, big - 1.0);
    const int i0 = static_cast<int>(u), i1 = std::min(i0 + 1, big - 1);
    t[i] = {i0 / prescale, i1 / prescale, static_cast<std::uint32_t>(std::lround((u - i0) * 256))};
    if (t[i].w == 256) t[i] = {t[i].b, t[i].b, 0};
  }
  return t;
}

void PictureScaler::scale(const std::uint32_t* src, std::uint32_t* out, std::ptrdiff_t out_stride) {
  for (int y = 0; y < src_h_; ++y) {
    const std::uint32_t* line = src + static_cast<std::ptrdiff_t>(y) * src_w_;
    std::uint32_t* wide = wide_.data() + static_cast<std::ptrdiff_t>(y) * out_w_;
    for (int x = 0; x < out_w_; ++x) wide[x] = blend(line[columns_[x].a], line[columns_[x].b], columns_[x].w);
  }
  for (int y = 0; y < out_h_; ++y) {
    const Tap& r = rows_[y];
    const std::uint32_t* p = wide_.data() + static_cast<std::ptrdiff_t>(r.a) * out_w_;
    const std::uint32_t* q = wide_.data() + static_cast<std::ptrdiff_t>(r.b) * out_w_;
    std::uint32_t* line = out + y * out_stride;
    if (r.a == r.b || r.w == 0) {
      std::memcpy(line, p, sizeof(std::uint32_t) * out_w_);
      continue;
    }
    for (int x = 0; x < out_w_; ++x) line[x] = blend(p[x], q[x], r.w);
  }
}

}  // namespace vpc
