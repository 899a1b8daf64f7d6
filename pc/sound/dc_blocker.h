// A first-order high-pass at 7 Hz: takes the DC (and the slow drift of the
// emulators' envelopes) out of the mixed sound.
#pragma once
#include <numbers>

namespace vpc {

class DcBlocker {
 public:
  explicit DcBlocker(double rate, double corner_hz = 7)
      : pole_(1 - 2 * std::numbers::pi * corner_hz / rate) {}
  float step(float x) {
    y_ = x - x_ + pole_ * y_;
    x_ = x;
    return static_cast<float>(y_);
  }

 private:
  double pole_;
  double x_ = 0, y_ = 0;
};

}  // namespace vpc
