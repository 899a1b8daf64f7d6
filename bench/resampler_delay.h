// How many output frames the mixer's resampler puts a sound behind: a
// click through it, found by its peak.
#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

#include "pc/sound/mixer.h"
#include "pc/sound/resampler.h"

inline double resampler_delay(int rate) {
  if (rate == vpc::SoundMixer::kRate) return 0;
  vpc::Resampler r(vpc::SoundMixer::kRate, rate);
  std::vector<float> click(2 * 4000, 0.0f), out;
  click[2 * 1000] = 1;
  r.process(click.data(), click.size() / 2, out);
  r.flush(out);
  std::size_t peak = 0;
  for (std::size_t i = 0; i < out.size() / 2; ++i) {
    if (std::abs(out[2 * i]) > std::abs(out[2 * peak])) peak = i;
  }
  return double(peak) - 1000.0 * rate / vpc::SoundMixer::kRate;
}
