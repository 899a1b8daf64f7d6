// The mixed sound at the rate a sound device really takes it. A device's
// clock is not the host's: a real one runs apart by a few parts in ten
// thousand, and some drivers by whole percents (SDL's dummy driver sleeps
// whole milliseconds, 21 ms for 21.3 ms of sound). Fed at the host's rate
// the device's queue runs dry, or fills, however well it started; so the
// stream for the device alone is stretched or squeezed by the ratio asked
// for, a little at a time (the files of the sound are made before this, at
// the machine's own pace, and never go through it).
//
// A fractional delay for each output frame: a Kaiser-windowed sinc of 8
// taps across the whole band, its rows at 1/256 of a frame and blended
// between. At a whole frame's position it is the input itself, so a ratio
// of 1 from the start passes the sound unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vpc {

class RateFollower {
 public:
  static constexpr int kTaps = 8;
  static constexpr int kRows = 256;

  RateFollower();
  // Appends what `frames` interleaved stereo frames give at `ratio` output
  // frames for each input frame (near 1; kept within 0.5 to 2).
  void process(const std::int16_t* in, std::size_t frames, double ratio, std::vector<std::int16_t>& out);
  // Input frames given and not yet passed by the output (its delay).
  double held() const;

 private:
  std::vector<float> table_;       // (kRows + 1) rows of kTaps
  std::vector<float> left_, right_;  // input from the next output's window on
  double at_ = 0;                  // the next output's position in them
};

}  // namespace vpc
