// The PC speaker's square wave, rendered band-limited: each edge is a
// windowed-sinc step (BLEP) instead of a jump, so the harmonics above the
// audible band do not fold back into it. The steps are causal: an edge
// shapes the samples after it, and the wave comes out kHalfWidth samples
// (a third of a millisecond) late.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace vpc {

class SpeakerWave {
 public:
  static constexpr int kHalfWidth = 16;  // samples each side of an edge's centre

  // `cutoff` in cycles per sample (below 0.5): where the steps roll off.
  explicit SpeakerWave(double cutoff);

  // From sample time `at` on (not before the samples rendered so far) the
  // speaker plays a square wave of `period` samples, high for the first
  // half of each period counted from `phase_start`, between +1 and -1;
  // or rests at 0 while off.
  void change(double at, bool on, double period, double phase_start);
  // The next `n` samples, each multiplied by `level` and added to `out`
  // (interleaved stereo: both channels).
  void render(float* out, int n, float level);
  // Off and settled: nothing to add.
  bool silent() const { return !on_ && settled_ == 0 && pending_ == 0; }
  // While silent: the next `n` samples pass, nothing to render in them.
  void skip(int n) { pos_ += n; }

 private:
  double value_at(double t) const;  // the ideal wave's level just after t
  void first_edge_after(double t);
  void steps_before(double t);  // the wave's edges up to t
  void add_step(double at, double delta);

  static constexpr int kPhases = 512;  // table resolution within a sample
  static constexpr int kRing = 64;     // at least 2 * kHalfWidth + 1
  std::vector<float> step_;            // band-limited step minus 1, 2*kHalfWidth*kPhases+1 points
  std::array<float, kRing> ring_{};    // what the steps still add to the coming samples
  std::int64_t pos_ = 0;               // the next sample to render
  int pending_ = 0;                    // samples ahead in ring_ that may be nonzero
  double settled_ = 0;                 // the level once every step so far has settled
  double min_period_;                  // shorter periods sound as their mean, 0
  bool on_ = false;
  double period_ = 0, phase_start_ = 0;
  double edge_count_ = 0;  // half periods from phase_start_ to next_edge_
  double next_edge_ = 0;
};

}  // namespace vpc
