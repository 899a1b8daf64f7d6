// The end of a run in a file: its last few milliseconds brought down to
// silence (a raised cosine), so the file ends without a click wherever
// the music was. The sinks that write files hold that much back until
// they know it is the end.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace vpc {

constexpr int kFadeOutMs = 10;

constexpr std::size_t fade_out_frames(int rate) { return static_cast<std::size_t>(rate) * kFadeOutMs / 1000; }

// Interleaved stereo, `frames` long, faded to 0 at its last frame.
inline void fade_out(std::int16_t* stereo, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    const double gain = 0.5 * (1 + std::cos(std::numbers::pi * double(i + 1) / double(frames)));
    for (int c = 0; c < 2; ++c) {
      std::int16_t& s = stereo[2 * i + c];
      s = static_cast<std::int16_t>(std::lround(s * gain));
    }
  }
}

}  // namespace vpc
