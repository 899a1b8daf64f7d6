// The span scaler's stepping as its rule states it, for the tests' own
// models: the source index each destination pixel start..end-1 reads. The
// index moves on while the accumulated source count passes half the span,
// before the pixel is read.
#pragma once
#include <vector>

inline std::vector<int> span_indices(int first, int last, int start, int end) {
  const int n_src = last - first + 1, n_dst = end - start + 1, half = n_dst / 2;
  std::vector<int> out;
  int acc = 0, i = first;
  for (int d = start; d < end; ++d) {
    acc += n_src;
    while (acc > half) {
      ++i;
      acc -= n_dst;
    }
    out.push_back(i);
  }
  return out;
}
