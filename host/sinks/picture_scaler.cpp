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

// Bytes weighed w of 256 towards q, each as blend() weighs a channel.
void blend_bytes(const std::uint8_t* __restrict p, const std::uint8_t* __restrict q, std::uint32_t w,
                 std::uint8_t* __restrict out, int n) {
  const std::uint32_t v = 256 - w;
  for (int x = 0; x < n; ++x) out[x] = static_cast<std::uint8_t>((p[x] * v + q[x] * w + 128) >> 8);
}

// One row of 8-bit levels from two rows in 1/256ths, weighed (w of 256)
// towards q; and one from the average of two such pairs. Plain loops over
// pointers that alias nothing, for the compiler to vectorise.
void blend_rows(const std::uint16_t* __restrict p, const std::uint16_t* __restrict q, std::uint32_t w,
                std::uint8_t* __restrict out, int n) {
  const std::uint32_t v = 256 - w;
  for (int x = 0; x < n; ++x) out[x] = static_cast<std::uint8_t>((p[x] * v + q[x] * w + 32768) >> 16);
}

void blend_row_pairs(const std::uint16_t* __restrict p0, const std::uint16_t* __restrict q0, std::uint32_t w0,
                     const std::uint16_t* __restrict p1, const std::uint16_t* __restrict q1, std::uint32_t w1,
                     std::uint8_t* __restrict out, int n) {
  const std::uint32_t v0 = 256 - w0, v1 = 256 - w1;
  for (int x = 0; x < n; ++x) {
    out[x] = static_cast<std::uint8_t>((p0[x] * v0 + q0[x] * w0 + p1[x] * v1 + q1[x] * w1 + 65536) >> 17);
  }
}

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

// Whether two taps give the same value from any source: the same pixel, or
// the same two pixels weighed alike.
bool PictureScaler::same_reading(const Tap& x, const Tap& y) {
  const bool one_x = x.a == x.b || x.w == 0, one_y = y.a == y.b || y.w == 0;
  return x.a == y.a && one_x == one_y && (one_x || (x.b == y.b && x.w == y.w));
}

// Whether row y of the picture differs from the one `seen` holds, which
// takes it; with nothing seen yet (`known` false) every row does.
bool PictureScaler::row_changed(std::vector<std::uint32_t>& seen, bool known, const std::uint32_t* src, int y) const {
  const std::size_t row = static_cast<std::size_t>(y) * src_w_, bytes = sizeof(std::uint32_t) * src_w_;
  if (known && std::memcmp(&seen[row], src + row, bytes) == 0) return false;
  std::memcpy(&seen[row], src + row, bytes);
  return true;
}

void PictureScaler::scale(const std::uint32_t* src, std::uint32_t* out, std::ptrdiff_t out_stride) {
  const std::size_t n = static_cast<std::size_t>(src_w_) * src_h_;
  wide_.resize(static_cast<std::size_t>(src_h_) * out_w_);
  const bool known = seen_rgb_.size() == n;
  seen_rgb_.resize(n);
  for (int y = 0; y < src_h_; ++y) {
    if (!row_changed(seen_rgb_, known, src, y)) continue;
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
    // Channel by channel, as blend() weighs them.
    blend_bytes(reinterpret_cast<const std::uint8_t*>(p), reinterpret_cast<const std::uint8_t*>(q), r.w,
                reinterpret_cast<std::uint8_t*>(line), 4 * out_w_);
  }
}

void PictureScaler::scale_yuv420(const std::uint32_t* src, const Yuv420& out) {
  const std::size_t n = static_cast<std::size_t>(src_w_) * src_h_;
  const int half_w = out_w_ / 2, half_h = out_h_ / 2;
  for (auto& plane : source_) plane.resize(n);
  wide_luma_.resize(static_cast<std::size_t>(src_h_) * out_w_);
  for (auto& plane : wide_colour_) plane.resize(static_cast<std::size_t>(src_h_) * half_w);
  const bool known = seen_yuv_.size() == n;
  seen_yuv_.resize(n);

  // Across, for the rows that changed since the last picture: each luma
  // pixel from its two source pixels; each colour sample from the two luma
  // pixels it covers (four source pixels at most).
  for (int y = 0; y < src_h_; ++y) {
    if (!row_changed(seen_yuv_, known, src, y)) continue;
    const std::size_t row = static_cast<std::size_t>(y) * src_w_;
    for (std::size_t i = row; i < row + src_w_; ++i) {
      const int r = src[i] >> 16 & 0xFF, g = src[i] >> 8 & 0xFF, b = src[i] & 0xFF;
      source_[0][i] = level(16, kY, r, g, b);
      source_[1][i] = level(128, kCb, r, g, b);
      source_[2][i] = level(128, kCr, r, g, b);
    }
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

  // Down: each luma row from two rows across, each colour row from the two
  // luma rows it covers; a row that reads what the one above it read (the
  // prescale repeats most rows) copied.
  const Tap* previous = nullptr;
  for (int y = 0; y < out_h_; ++y) {
    const Tap& r = rows_[y];
    std::uint8_t* line = out.planes[0] + y * out.strides[0];
    if (previous && same_reading(*previous, r)) {
      std::memcpy(line, line - out.strides[0], static_cast<std::size_t>(out_w_));
      continue;
    }
    previous = &r;
    blend_rows(wide_luma_.data() + static_cast<std::ptrdiff_t>(r.a) * out_w_,
               wide_luma_.data() + static_cast<std::ptrdiff_t>(r.b) * out_w_, r.w, line, out_w_);
  }
  for (int p = 0; p < 2; ++p) {
    const std::uint16_t* base = wide_colour_[p].data();
    for (int y = 0; y < half_h; ++y) {
      const Tap& r0 = rows_[2 * y];
      const Tap& r1 = rows_[2 * y + 1];
      std::uint8_t* line = out.planes[p + 1] + y * out.strides[p + 1];
      if (y > 0 && same_reading(rows_[2 * y - 2], r0) && same_reading(rows_[2 * y - 1], r1)) {
        std::memcpy(line, line - out.strides[p + 1], static_cast<std::size_t>(half_w));
        continue;
      }
      blend_row_pairs(base + static_cast<std::ptrdiff_t>(r0.a) * half_w, base + static_cast<std::ptrdiff_t>(r0.b) * half_w,
                      r0.w, base + static_cast<std::ptrdiff_t>(r1.a) * half_w,
                      base + static_cast<std::ptrdiff_t>(r1.b) * half_w, r1.w, line, half_w);
    }
  }
}

}  // namespace vpc
