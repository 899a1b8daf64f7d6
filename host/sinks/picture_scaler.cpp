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

// BT.709, limited range (Y 16..235, Cb and Cr 16..240), in 1/256ths of a
// level: 8-bit R, G and B times these, in 1/65536ths.
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1 - kKr - kKb;
constexpr int fixed(double level_per_unit) {
  const double v = level_per_unit * 65536;
  return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}
constexpr double kLuma = 219.0 / 255, kColour = 224.0 / 255;
constexpr int kY[3] = {fixed(kLuma * kKr), fixed(kLuma * kKg), fixed(kLuma * kKb)};
constexpr int kCb[3] = {fixed(-kColour * kKr / (2 * (1 - kKb))), fixed(-kColour * kKg / (2 * (1 - kKb))),
                        fixed(kColour / 2)};
constexpr int kCr[3] = {fixed(kColour / 2), fixed(-kColour * kKg / (2 * (1 - kKr))),
                        fixed(-kColour * kKb / (2 * (1 - kKr)))};

inline std::uint16_t level(int base, const int (&k)[3], int r, int g, int b) {
  return static_cast<std::uint16_t>(base * 256 + ((k[0] * r + k[1] * g + k[2] * b + 128) >> 8));
}

}  // namespace

PictureScaler::PictureScaler(int src_w, int src_h, int out_w, int out_h)
    : src_w_(src_w), src_h_(src_h), out_w_(out_w), out_h_(out_h) {
  prescale_ = std::max(1, static_cast<int>(std::ceil(std::max(double(out_w) / src_w, double(out_h) / src_h))));
  columns_ = taps(src_w, out_w, prescale_);
  rows_ = taps(src_h, out_h, prescale_);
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
  wide_.resize(static_cast<std::size_t>(src_h_) * out_w_);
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


void PictureScaler::scale_yuv420(const std::uint32_t* src, const Yuv420& out) {
  const std::size_t n = static_cast<std::size_t>(src_w_) * src_h_;
  const int half_w = out_w_ / 2, half_h = out_h_ / 2;
  for (auto& plane : source_) plane.resize(n);
  wide_luma_.resize(static_cast<std::size_t>(src_h_) * out_w_);
  for (auto& plane : wide_colour_) plane.resize(static_cast<std::size_t>(src_h_) * half_w);
  for (std::size_t i = 0; i < n; ++i) {
    const int r = src[i] >> 16 & 0xFF, g = src[i] >> 8 & 0xFF, b = src[i] & 0xFF;
    source_[0][i] = level(16, kY, r, g, b);
    source_[1][i] = level(128, kCb, r, g, b);
    source_[2][i] = level(128, kCr, r, g, b);
  }

  // Across: each luma pixel from its two source pixels; each colour sample
  // from the two luma pixels it covers (four source pixels at most).
  for (int y = 0; y < src_h_; ++y) {
    const std::uint16_t* s = source_[0].data() + static_cast<std::ptrdiff_t>(y) * src_w_;
    std::uint16_t* wide = wide_luma_.data() + static_cast<std::ptrdiff_t>(y) * out_w_;
    for (int x = 0; x < out_w_; ++x) {
      const Tap& t = columns_[x];
      wide[x] = static_cast<std::uint16_t>((s[t.a] * (256 - t.w) + s[t.b] * t.w + 128) >> 8);
    }
    for (int p = 0; p < 2; ++p) {
      const std::uint16_t* c = source_[p + 1].data() + static_cast<std::ptrdiff_t>(y) * src_w_;
      std::uint16_t* half = wide_colour_[p].data() + static_cast<std::ptrdiff_t>(y) * half_w;
      for (int x = 0; x < half_w; ++x) {
        const Tap& t0 = columns_[2 * x];
        const Tap& t1 = columns_[2 * x + 1];
        half[x] = static_cast<std::uint16_t>(
            (c[t0.a] * (256 - t0.w) + c[t0.b] * t0.w + c[t1.a] * (256 - t1.w) + c[t1.b] * t1.w + 256) >> 9);
      }
    }
  }

  // Down: each luma row from two rows across (rows the prescale repeats
  // copied); each colour row from the two luma rows it covers.
  const Tap* previous = nullptr;
  for (int y = 0; y < out_h_; ++y) {
    const Tap& r = rows_[y];
    std::uint8_t* line = out.planes[0] + y * out.strides[0];
    if (previous && previous->a == r.a && previous->b == r.b && previous->w == r.w) {
      std::memcpy(line, line - out.strides[0], static_cast<std::size_t>(out_w_));
      continue;
    }
    previous = &r;
    const std::uint16_t* p = wide_luma_.data() + static_cast<std::ptrdiff_t>(r.a) * out_w_;
    const std::uint16_t* q = wide_luma_.data() + static_cast<std::ptrdiff_t>(r.b) * out_w_;
    const std::uint32_t v = 256 - r.w, w = r.w;
    for (int x = 0; x < out_w_; ++x) line[x] = static_cast<std::uint8_t>((p[x] * v + q[x] * w + 32768) >> 16);
  }
  for (int p = 0; p < 2; ++p) {
    for (int y = 0; y < half_h; ++y) {
      const Tap& r0 = rows_[2 * y];
      const Tap& r1 = rows_[2 * y + 1];
      const std::uint16_t* base = wide_colour_[p].data();
      const std::uint16_t* a0 = base + static_cast<std::ptrdiff_t>(r0.a) * half_w;
      const std::uint16_t* b0 = base + static_cast<std::ptrdiff_t>(r0.b) * half_w;
      const std::uint16_t* a1 = base + static_cast<std::ptrdiff_t>(r1.a) * half_w;
      const std::uint16_t* b1 = base + static_cast<std::ptrdiff_t>(r1.b) * half_w;
      const std::uint32_t va = 256 - r0.w, wa = r0.w, vb = 256 - r1.w, wb = r1.w;
      std::uint8_t* line = out.planes[p + 1] + y * out.strides[p + 1];
      for (int x = 0; x < half_w; ++x) {
        line[x] = static_cast<std::uint8_t>((a0[x] * va + b0[x] * wa + a1[x] * vb + b1[x] * wb + 65536) >> 17);
      }
    }
  }
}

}  // namespace vpc
