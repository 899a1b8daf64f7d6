#include "pc/sound/resampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>
#include <utility>

namespace vpc {

namespace {

constexpr double kStopBandDb = 96;  // at least
constexpr double kPassbandEnd = 20000;  // Hz
constexpr std::int64_t kBlendedRows = 1024;
constexpr std::int64_t kMostRows = 4096, kMostTableFloats = std::int64_t(1) << 19;  // 2 MB

// The Kaiser window at x (of the half-width, -1 to 1) for four taps at
// once: the modified Bessel function of the first kind, order 0, of
// beta sqrt(1 - x^2), by its series to `terms` terms, over its value at 0.
// Four sums side by side, so that one does not wait for the other.
struct KaiserWindow {
  explicit KaiserWindow(double beta) : quarter_beta_squared(beta * beta / 4) {
    for (std::size_t k = 1; k < inverse_squares.size(); ++k) inverse_squares[k] = 1.0 / double(k * k);
    // As many terms as the widest argument (x = 0) needs.
    double sum = 1, term = 1;
    while (terms + 1 < inverse_squares.size() && term > 1e-13 * sum) {
      term *= quarter_beta_squared * inverse_squares[++terms];
      sum += term;
    }
    scale = 1 / sum;
  }
  void four(const double* x, double* w) const {
    using Double2 = double __attribute__((vector_size(16)));
    const Double2 a = {x[0], x[1]}, b = {x[2], x[3]};
    const Double2 ua = (1 - a * a) * quarter_beta_squared, ub = (1 - b * b) * quarter_beta_squared;
    Double2 term_a = {1, 1}, term_b = term_a, sum_a = term_a, sum_b = term_a;
    for (std::size_t k = 1; k <= terms; ++k) {
      term_a *= ua * inverse_squares[k];
      term_b *= ub * inverse_squares[k];
      sum_a += term_a;
      sum_b += term_b;
    }
    const double sums[4] = {sum_a[0], sum_a[1], sum_b[0], sum_b[1]};
    for (int j = 0; j < 4; ++j) w[j] = x[j] * x[j] < 1 ? sums[j] * scale : 0;
  }

  double quarter_beta_squared;
  std::array<double, 64> inverse_squares{};
  std::size_t terms = 0;
  double scale = 1;
};

// a's inverse modulo n (a and n coprime), by Euclid's algorithm.
std::int64_t inverse_modulo(std::int64_t a, std::int64_t n) {
  std::int64_t r0 = n, r1 = a, t0 = 0, t1 = 1;
  while (r1 != 0) {
    const std::int64_t q = r0 / r1;
    r0 = std::exchange(r1, r0 - q * r1);
    t0 = std::exchange(t1, t0 - q * t1);
  }
  return t0 < 0 ? t0 + n : t0;
}

// One row of `taps` (a multiple of 8) over both channels' windows. The
// taps are summed in eight lanes, which the ways below share: the same
// sums in the same order, so every machine gives the same bytes.
using Float4 = float __attribute__((vector_size(16)));

Float4 load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

float sum4(Float4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }

inline Resampler::Frame apply_row4(const float* row, const float* left, const float* right, int taps) {
  Float4 l0 = {}, l1 = {}, r0 = {}, r1 = {};
  for (int m = 0; m < taps; m += 8) {
    const Float4 c0 = load4(row + m), c1 = load4(row + m + 4);
    l0 += c0 * load4(left + m);
    l1 += c1 * load4(left + m + 4);
    r0 += c0 * load4(right + m);
    r1 += c1 * load4(right + m + 4);
  }
  return {sum4(l0 + l1), sum4(r0 + r1)};
}

#if defined(__x86_64__) || defined(__i386__)
// Eight at once where the processor has AVX (multiplications and
// additions apart, as above: no fused ones, which round otherwise).
using Float8 = float __attribute__((vector_size(32)));

__attribute__((target("avx"))) inline Resampler::Frame apply_row8(const float* row, const float* left, const float* right,
                                                           int taps) {
  Float8 l = {}, r = {};
  for (int m = 0; m < taps; m += 8) {
    Float8 c, x, y;
    std::memcpy(&c, row + m, sizeof c);
    std::memcpy(&x, left + m, sizeof x);
    std::memcpy(&y, right + m, sizeof y);
    l += c * x;
    r += c * y;
  }
  const Float4 l_low = {l[0], l[1], l[2], l[3]}, l_high = {l[4], l[5], l[6], l[7]};
  const Float4 r_low = {r[0], r[1], r[2], r[3]}, r_high = {r[4], r[5], r[6], r[7]};
  return {sum4(l_low + l_high), sum4(r_low + r_high)};
}

#endif

}  // namespace

Resampler::Resampler(int from_rate, int to_rate, bool plain) {
  const std::int64_t g = std::gcd(from_rate, to_rate);
  up_ = to_rate / g;
  down_ = from_rate / g;

  // The filter, in input frames: a sinc cut at the lower Nyquist
  // frequency, its transition band from the passband's edge to that
  // edge's mirror, as long as a Kaiser window needs for the stop band.
  const double nyquist = std::min(from_rate, to_rate) / 2.0;
  const double edge = std::min(kPassbandEnd, 0.91 * nyquist), stop = 2 * nyquist - edge;
  const double transition = 2 * std::numbers::pi * (stop - edge) / from_rate;
  const int needed = static_cast<int>(std::ceil((kStopBandDb - 7.95) / (2.285 * transition))) + 1;
  taps_ = std::max(8, (needed + 7) / 8 * 8);
  // The window as narrow as the length, rounded up, allows: a deeper stop band.
  const double attenuation = 7.95 + 2.285 * transition * (taps_ - 1);
  const double beta = 0.1102 * (attenuation - 8.7);
  const double cut = 2 * nyquist / from_rate;  // of the input's sampling rate, up to 1

  // Every position's row when there are few, in the order the outputs
  // take them (one after the other through the table: output k is
  // k * down_ % up_ / up_ of a frame past its whole position); else rows
  // at 1/kBlendedRows of a frame.
  exact_ = up_ <= kMostRows && up_ * taps_ <= kMostTableFloats;
  const std::int64_t positions = exact_ ? up_ : kBlendedRows;
  const std::int64_t down_inverse = exact_ ? inverse_modulo(down_ % up_, up_) : 1;
  const auto slot = [&](std::int64_t p) { return exact_ ? p * down_inverse % up_ : p; };
  table_.resize(static_cast<std::size_t>((exact_ ? up_ : kBlendedRows + 1) * taps_));

  // Tap m of the window starting taps/2 - 1 frames before an output's
  // whole position, the output p/positions of a frame after it. The filter
  // is even: position positions - p is position p's row backwards.
  const double half = taps_ / 2.0;
  const KaiserWindow kaiser(beta);
  std::vector<double> x(static_cast<std::size_t>(taps_)), window(x.size());
  const double step = std::numbers::pi * cut, step_sin = std::sin(step), step_cos = std::cos(step);
  for (std::int64_t p = 0; 2 * p <= positions; ++p) {
    const double first = double(p) / double(positions) + half - 1;  // t at tap 0
    for (int m = 0; m < taps_; ++m) x[static_cast<std::size_t>(m)] = (first - m) / half;
    for (int m = 0; m < taps_; m += 4) kaiser.four(&x[static_cast<std::size_t>(m)], &window[static_cast<std::size_t>(m)]);
    float* row = table_.data() + slot(p) * taps_;
    // Position `positions` is the next frame's 0, which no output takes
    // when every position has a row.
    float* mirror = exact_ && p == 0 ? nullptr : table_.data() + slot(positions - p) * taps_;
    double sin_at = std::sin(step * first), cos_at = std::cos(step * first);  // of pi cut t
    for (int m = 0; m < taps_; ++m) {
      const double t = first - m;
      const double sinc = t == 0 ? 1 : sin_at / (step * t);
      row[m] = static_cast<float>(cut * sinc * window[static_cast<std::size_t>(m)]);
      if (mirror) mirror[taps_ - 1 - m] = row[m];
      const double next_sin = sin_at * step_cos - cos_at * step_sin;  // t one frame less
      cos_at = cos_at * step_cos + sin_at * step_sin;
      sin_at = next_sin;
    }
  }
  whole_step_ = down_ / up_;
  step_rest_ = down_ % up_;
#if defined(__x86_64__) || defined(__i386__)
  produce_ = !plain && __builtin_cpu_supports("avx") ? produce_wide : produce_plain;
#else
  (void)plain;
  produce_ = produce_plain;
#endif
  left_.assign(static_cast<std::size_t>(taps_ / 2 - 1), 0.0f);  // before the first frame
  right_ = left_;
}

template <Resampler::ApplyRow Apply>
__attribute__((always_inline)) inline void Resampler::produce(Resampler& r, float* to, std::int64_t count) {
  const float* const table = r.table_.data();
  const int taps = r.taps_;
  const std::int64_t up = r.up_;
  std::int64_t start = r.start_, phase = r.phase_, next_row = r.next_row_;
  for (std::int64_t n = 0; n < count; ++n, to += 2) {
    const float* left = r.left_.data() + start;
    const float* right = r.right_.data() + start;
    Frame f;
    if (r.exact_) {
      f = Apply(table + next_row * taps, left, right, taps);
      if (++next_row == up) next_row = 0;
    } else {  // between two rows of the table
      const double at = double(phase) * kBlendedRows / double(up);
      const auto row = static_cast<std::int64_t>(at);
      const auto b = static_cast<float>(at - double(row));
      f = Apply(table + row * taps, left, right, taps);
      const Frame g = Apply(table + (row + 1) * taps, left, right, taps);
      f = {f.left + b * (g.left - f.left), f.right + b * (g.right - f.right)};
    }
    to[0] = f.left;
    to[1] = f.right;
    start += r.whole_step_;
    phase += r.step_rest_;
    if (phase >= up) {
      phase -= up;
      ++start;
    }
  }
  r.start_ = start;
  r.phase_ = phase;
  r.next_row_ = next_row;
}

void Resampler::produce_plain(Resampler& r, float* to, std::int64_t count) { produce<apply_row4>(r, to, count); }

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void Resampler::produce_wide(Resampler& r, float* to, std::int64_t count) {
  produce<apply_row8>(r, to, count);
}
#else
void Resampler::produce_wide(Resampler& r, float* to, std::int64_t count) { produce<apply_row4>(r, to, count); }
#endif

void Resampler::run(std::vector<float>& out) {
  // The outputs whose windows the input holds, up to the input's end.
  const std::int64_t held = static_cast<std::int64_t>(left_.size());
  const std::int64_t room = held - taps_ - start_;  // how far the next window may start on
  const std::int64_t fit = room < 0 ? 0 : ((room + 1) * up_ - phase_ + down_ - 1) / down_;
  const std::int64_t count = std::min(fit, (taken_ * up_ + down_ - 1) / down_ - made_);
  if (count <= 0) return;
  const std::size_t base = out.size();
  out.resize(base + 2 * static_cast<std::size_t>(count));
  produce_(*this, out.data() + base, count);
  made_ += count;
  const auto used = static_cast<std::ptrdiff_t>(std::min(start_, held));
  left_.erase(left_.begin(), left_.begin() + used);
  right_.erase(right_.begin(), right_.begin() + used);
  start_ -= used;
}

void Resampler::process(const float* in, std::size_t frames, std::vector<float>& out) {
  const std::size_t base = left_.size();
  left_.resize(base + frames);
  right_.resize(base + frames);
  for (std::size_t i = 0; i < frames; ++i) {
    left_[base + i] = in[2 * i];
    right_[base + i] = in[2 * i + 1];
  }
  taken_ += static_cast<std::int64_t>(frames);
  run(out);
}

void Resampler::flush(std::vector<float>& out) {
  // Silence after the end, for the windows of the last frames.
  left_.resize(left_.size() + static_cast<std::size_t>(taps_ / 2), 0.0f);
  right_.resize(right_.size() + static_cast<std::size_t>(taps_ / 2), 0.0f);
  run(out);
}

}  // namespace vpc
