// Compile-time exponentials for the pitch tables (the library's own are not
// constexpr).
#pragma once

namespace pitch_math {

constexpr double exp_series(double x) {
  double term = 1, sum = 1;
  for (int n = 1; n < 40; ++n) {
    term *= x / n;
    sum += term;
  }
  return sum;
}

constexpr double kLn2 = 0.69314718055994530942;

// 2 to the power x.
constexpr double exp2(double x) { return exp_series(x * kLn2); }

}  // namespace pitch_math
