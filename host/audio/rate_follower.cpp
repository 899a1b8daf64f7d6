#include "host/audio/rate_follower.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vpc {

namespace {

constexpr int kBefore = RateFollower::kTaps / 2 - 1;  // window taps before an output's whole position
constexpr double kBeta = 6;                           // the window's: a stop band some 60 dB down

// The modified Bessel function of the first kind, order 0, by its series.
double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40 && term > 1e-15 * sum; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

}  // namespace

RateFollower::RateFollower() : table_(static_cast<std::size_t>((kRows + 1) * kTaps)) {
  // Row p: the output p/kRows of a frame past its whole position; tap m
  // weighs the input m - kBefore frames from there.
  const double half = kTaps / 2.0, scale = 1 / bessel_i0(kBeta);
  for (int p = 0; p <= kRows; ++p) {
    for (int m = 0; m < kTaps; ++m) {
      const double t = m - kBefore - double(p) / kRows;
      const double sinc = t == 0 ? 1 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
      const double x = t / half;
      const double window = x * x < 1 ? bessel_i0(kBeta * std::sqrt(1 - x * x)) * scale : 0;
      table_[static_cast<std::size_t>(p * kTaps + m)] = static_cast<float>(sinc * window);
    }
  }
  left_.assign(kBefore, 0.0f);  // silence before the first frame
  right_ = left_;
  at_ = kBefore;
}

void RateFollower::process(const std::int16_t* in, std::size_t frames, double ratio, std::vector<std::int16_t>& out) {
  const std::size_t base = left_.size();
  left_.resize(base + frames);
  right_.resize(base + frames);
  for (std::size_t i = 0; i < frames; ++i) {
    left_[base + i] = in[2 * i];
    right_[base + i] = in[2 * i + 1];
  }
  const double step = 1 / std::clamp(ratio, 0.5, 2.0);
  const auto held = static_cast<double>(left_.size());
  // Each output whose window the input holds.
  while (std::floor(at_) + (kTaps - kBefore) <= held) {
    const auto whole = static_cast<std::size_t>(at_);
    const double row_at = (at_ - double(whole)) * kRows;
    const auto row = static_cast<std::size_t>(row_at);
    const auto b = static_cast<float>(row_at - double(row));
    const float* r0 = table_.data() + row * kTaps;
    const float* r1 = r0 + kTaps;
    const float* l = left_.data() + whole - kBefore;
    const float* r = right_.data() + whole - kBefore;
    float sl = 0, sr = 0;
    for (int m = 0; m < kTaps; ++m) {
      const float c = r0[m] + b * (r1[m] - r0[m]);
      sl += c * l[m];
      sr += c * r[m];
    }
    out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(sl, -32768.0f, 32767.0f))));
    out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(sr, -32768.0f, 32767.0f))));
    at_ += step;
  }
  // What no window reaches any more goes.
  const auto used = static_cast<std::size_t>(std::max(0.0, std::floor(at_) - kBefore));
  const std::size_t gone = std::min(used, left_.size());
  left_.erase(left_.begin(), left_.begin() + static_cast<std::ptrdiff_t>(gone));
  right_.erase(right_.begin(), right_.begin() + static_cast<std::ptrdiff_t>(gone));
  at_ -= static_cast<double>(gone);
}

double RateFollower::held() const { return static_cast<double>(left_.size()) - at_; }

}  // namespace vpc
