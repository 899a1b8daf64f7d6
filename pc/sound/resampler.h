// One rate to another for interleaved stereo, through libsoxr (its high
// quality: 20-bit precision, linear phase, passband to 91 % of the lower
// Nyquist frequency). One thread, so the same input gives the same output.
#pragma once
#include <cstddef>
#include <vector>

struct soxr;

namespace vpc {

class Resampler {
 public:
  Resampler(int from_rate, int to_rate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Appends what `frames` frames of input give to `out`.
  void process(const float* in, std::size_t frames, std::vector<float>& out);
  // The end of the input: appends what the filter still holds.
  void flush(std::vector<float>& out);

 private:
  void run(const float* in, std::size_t frames, std::vector<float>& out);
  // Unused in the browser build, whose stand-in never converts.
  [[maybe_unused]] soxr* soxr_;
  [[maybe_unused]] double ratio_;
};

}  // namespace vpc
