#include "pc/sound/resampler.h"

#include <soxr.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace vpc {

Resampler::Resampler(int from_rate, int to_rate) : ratio_(double(to_rate) / from_rate) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr_ = soxr_create(from_rate, to_rate, 2, &error, &io, &quality, &runtime);
  if (error) throw std::runtime_error(std::string("resampler: ") + error);
}

Resampler::~Resampler() { soxr_delete(soxr_); }

void Resampler::run(const float* in, std::size_t frames, std::vector<float>& out) {
  // Room for what this input gives and what the filter held before; the
  // loop takes the rest when that was not enough.
  std::size_t used = 0;
  for (;;) {
    const std::size_t room = static_cast<std::size_t>(std::ceil(double(frames - used) * ratio_)) + 64;
    const std::size_t base = out.size();
    out.resize(base + 2 * room);
    std::size_t in_done = 0, out_done = 0;
    soxr_process(soxr_, in ? in + 2 * used : nullptr, frames - used, &in_done, out.data() + base, room, &out_done);
    out.resize(base + 2 * out_done);
    used += in_done;
    if (out_done < room && used == frames) return;
  }
}

void Resampler::process(const float* in, std::size_t frames, std::vector<float>& out) {
  if (frames > 0) run(in, frames, out);
}

void Resampler::flush(std::vector<float>& out) { run(nullptr, 0, out); }

}  // namespace vpc
