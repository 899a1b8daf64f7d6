// One rate to another for interleaved stereo: a windowed-sinc (Kaiser)
// polyphase filter of its own, flat to 20 kHz (or 91 % of the lower
// Nyquist frequency when that is lower), its stop band from the lower
// Nyquist frequency's mirror of that edge, at least 96 dB down (98 dB at
// 48000 Hz, its length rounded up to a multiple of 8 taps). What lies
// between the edge and the Nyquist frequency may fold back there, above
// what anyone hears; nothing folds into the passband. Linear phase, the
// same output for the same input, in any blocks.
//
// Each output frame is one row of the filter, at the frame's position
// between two input frames: a table holds the row for every position when
// there are few (48000 from 49716 has 4000), else rows at 1/1024 of a
// frame, whose outputs are blended for the positions between them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vpc {

class Resampler {
 public:
  // `plain`: four lanes at a time even where the processor has AVX (the
  // same bytes either way, more slowly).
  Resampler(int from_rate, int to_rate, bool plain = false);

  // Appends what `frames` frames of input give to `out`.
  void process(const float* in, std::size_t frames, std::vector<float>& out);
  // The end of the input: appends the frames up to its end that the
  // filter still held back.
  void flush(std::vector<float>& out);

  struct Frame {
    float left, right;
  };
  using ApplyRow = Frame (*)(const float* row, const float* left, const float* right, int taps);

 private:
  void run(std::vector<float>& out);
  // `count` output frames to `to`, each row applied as Apply does; the
  // second on processors with AVX.
  template <ApplyRow Apply>
  static void produce(Resampler& r, float* to, std::int64_t count);
  static void produce_plain(Resampler& r, float* to, std::int64_t count);
  static void produce_wide(Resampler& r, float* to, std::int64_t count);

  int taps_ = 0;         // a row's length, a multiple of 8
  std::int64_t up_ = 0;  // an output frame is down_ / up_ input frames on
  std::int64_t down_ = 0;
  std::int64_t whole_step_ = 0;  // down_ / up_, whole input frames
  std::int64_t step_rest_ = 0;   // and the rest, in 1/up_
  bool exact_ = false;           // a row for every position
  std::vector<float> table_;
  void (*produce_)(Resampler&, float*, std::int64_t) = nullptr;  // the best the processor has
  std::vector<float> left_, right_;  // input not yet passed, from the next window's start
  std::int64_t start_ = 0;     // the next output's window, an index into left_/right_
  std::int64_t phase_ = 0;     // and how far past a whole frame it falls, in 1/up_
  std::int64_t next_row_ = 0;  // and its row, when every position has one
  std::int64_t taken_ = 0;     // input frames, in all
  std::int64_t made_ = 0;      // output frames, in all
};

}  // namespace vpc
