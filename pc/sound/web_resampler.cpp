// The browser build's resampler: the page's sound runs at the chip's own
// rate (its worklet steps it to the audio context's), so the mixer there
// never converts, and libsoxr is not built for the browser.
#include <stdexcept>

#include "pc/sound/resampler.h"

namespace vpc {

Resampler::Resampler(int, int) : soxr_(nullptr), ratio_(1) {
  throw std::runtime_error("resampler: the browser build plays at the chip's rate only");
}

Resampler::~Resampler() = default;

void Resampler::run(const float*, std::size_t, std::vector<float>&) {}

void Resampler::process(const float*, std::size_t, std::vector<float>&) {}

void Resampler::flush(std::vector<float>&) {}

}  // namespace vpc
