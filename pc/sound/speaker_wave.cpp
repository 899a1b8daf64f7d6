#include "pc/sound/speaker_wave.h"

#include <cmath>
#include <numbers>

namespace vpc {

namespace {

constexpr double kKaiserBeta = 9;  // sidelobes near -90 dB

double sinc(double x) { return x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// The modified Bessel function I0 by its power series (std::cyl_bessel_i
// is not in every standard library the port builds with).
double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50 && term > 1e-17 * sum; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

}  // namespace

SpeakerWave::SpeakerWave(double cutoff) : min_period_(1 / cutoff) {
  // The step is the running integral of a Kaiser-windowed sinc, tabulated
  // kPhases times a sample across its 2 * kHalfWidth samples.
  const int points = 2 * kHalfWidth * kPhases + 1;
  std::vector<double> impulse(static_cast<std::size_t>(points));
  const double i0_beta = bessel_i0(kKaiserBeta);
  for (int i = 0; i < points; ++i) {
    const double x = double(i) / kPhases - kHalfWidth;
    const double r = x / kHalfWidth;
    const double window = bessel_i0(kKaiserBeta * std::sqrt(std::max(0.0, 1 - r * r))) / i0_beta;
    impulse[static_cast<std::size_t>(i)] = 2 * cutoff * sinc(2 * cutoff * x) * window;
  }
  std::vector<double> integral(static_cast<std::size_t>(points), 0.0);
  for (std::size_t i = 1; i < integral.size(); ++i) integral[i] = integral[i - 1] + (impulse[i - 1] + impulse[i]) / 2;
  step_.resize(integral.size());
  for (std::size_t i = 0; i < step_.size(); ++i) step_[i] = static_cast<float>(integral[i] / integral.back() - 1);
}

double SpeakerWave::value_at(double t) const {
  if (!on_ || period_ < min_period_) return 0;
  const double halves = std::floor((t - phase_start_) / (period_ / 2));
  return std::fmod(halves, 2.0) == 0 ? 1 : -1;
}

void SpeakerWave::first_edge_after(double t) {
  // Counted in half periods from the phase start, so that rounding never
  // gives the same edge twice.
  const double half = period_ / 2;
  edge_count_ = std::floor((t - phase_start_) / half) + 1;
  while (phase_start_ + edge_count_ * half <= t) ++edge_count_;
  next_edge_ = phase_start_ + edge_count_ * half;
}

void SpeakerWave::steps_before(double t) {
  while (next_edge_ < t) {
    add_step(next_edge_, -2 * settled_);
    ++edge_count_;
    next_edge_ = phase_start_ + edge_count_ * (period_ / 2);
  }
}

void SpeakerWave::add_step(double at, double delta) {
  // The level moves at once; the ring holds how far the samples after the
  // edge still lag behind it (the step minus one), to the step's end.
  settled_ += delta;
  const auto first = static_cast<std::int64_t>(std::floor(at)) + 1;
  // A sample not rendered yet that lies before the edge keeps the old level.
  for (std::int64_t j = pos_; j < first; ++j) ring_[static_cast<std::size_t>(j & (kRing - 1))] -= static_cast<float>(delta);
  for (int m = 0; m < 2 * kHalfWidth; ++m) {
    const double f = (double(first + m) - at) * kPhases;  // the table starts at the edge, its middle kHalfWidth on
    const auto i = static_cast<std::size_t>(f);
    if (i + 1 >= step_.size()) break;
    const double frac = f - double(i);
    const double s = step_[i] + (step_[i + 1] - step_[i]) * frac;
    ring_[static_cast<std::size_t>((first + m) & (kRing - 1))] += static_cast<float>(delta * s);
  }
  pending_ = std::max(pending_, static_cast<int>(first - pos_) + 2 * kHalfWidth);
}

void SpeakerWave::change(double at, bool on, double period, double phase_start) {
  at = std::max(at, double(pos_));
  // The edges of the old wave up to now, then the jump to the new one.
  if (on_ && period_ >= min_period_) steps_before(at);
  on_ = on;
  period_ = period;
  phase_start_ = phase_start;
  const double delta = value_at(at) - settled_;
  if (delta != 0) add_step(at, delta);
  if (on_ && period_ >= min_period_) first_edge_after(at);
}

void SpeakerWave::render(float* out, int n, float level) {
  if (silent()) {
    skip(n);
    return;
  }
  const bool edges = on_ && period_ >= min_period_;
  for (int i = 0; i < n; ++i, ++pos_) {
    if (edges) steps_before(double(pos_));
    float& r = ring_[static_cast<std::size_t>(pos_ & (kRing - 1))];
    const float v = (static_cast<float>(settled_) + r) * level;
    r = 0;
    out[2 * i] += v;
    out[2 * i + 1] += v;
    if (pending_ > 0) --pending_;
  }
}

}  // namespace vpc
