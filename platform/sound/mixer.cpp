/*
 * Turns time-stamped register writes and speaker changes into sample frames. An event first
 * renders the span before it with the state that held then, and changes that state afterwards.
 * Rendered frames wait in a queue until render_until hands them over, so events and hand-overs may
 * interleave freely.
 */
#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace vpc {

namespace {

// Time the square wave (high for the first half of each period) spends
// high from its start up to `t` nanoseconds.
double high_time(double t, double period) {
  // With period 10, t = 23 gives 2 whole cycles: 2 * 5 + min(3, 5) = 13.
  const double cycles = std::floor(t / period);
  return cycles * period / 2 + std::min(t - cycles * period, period / 2);
}

std::int16_t clip(double v) { return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)); }

}  // namespace

SoundMixer::SoundMixer(OplKind opl) : opl_(make_opl_emulator(opl, kRate)) {}

std::int64_t SoundMixer::frame_at(Time t) {
  // The product is 128 bits wide: nanoseconds times 49716 would pass a signed 64-bit count after
  // about 51 hours.
  return static_cast<std::int64_t>(static_cast<__int128>(t) * kRate / kSecond);
}

void SoundMixer::render_to(Time t) {
  const std::int64_t target = frame_at(t);
  // A stamp at or before the last rendered frame adds nothing; its change is heard from the next
  // frame on.
  if (target <= static_cast<std::int64_t>(frames_)) return;
  const auto n = static_cast<int>(target - static_cast<std::int64_t>(frames_));
  scratch_.assign(static_cast<std::size_t>(n) * 2, 0);
  if (opl_) opl_->render(scratch_.data(), n);
  const std::size_t base = pending_.size();
  pending_.resize(base + scratch_.size());
  for (int i = 0; i < n; ++i) {
    double s = 0;
    if (speaker_on_ && period_ns_ > 0) {
      // The wave averaged over the sample's span: a box filter that keeps
      // high tones from folding down into hiss.
      const double t0 = double(frames_ + i) * kSecond / kRate - double(phase_start_);
      const double t1 = double(frames_ + i + 1) * kSecond / kRate - double(phase_start_);
      // The high share, 0 to 1, becomes a level from -1 to 1.
      const double high = (high_time(t1, period_ns_) - high_time(t0, period_ns_)) / (t1 - t0);
      s = (2 * high - 1) * kSpeakerLevel * 32767;
    }
    pending_[base + 2 * i] = clip((scratch_[2 * i] * kOplGain + s) * master_);
    pending_[base + 2 * i + 1] = clip((scratch_[2 * i + 1] * kOplGain + s) * master_);
  }
  frames_ = static_cast<std::uint64_t>(target);
}

void SoundMixer::set_master_volume(int percent) {
  master_percent_ = std::clamp(percent, 0, 100);
  master_ = master_percent_ / 100.0;
}

void SoundMixer::opl_write(Time t, std::uint8_t reg, std::uint8_t value) {
  if (!opl_) return;
  render_to(t);
  opl_->write(reg, value);
}

void SoundMixer::speaker(Time t, bool on, std::uint32_t divisor, Time phase_start) {
  render_to(t);
  speaker_on_ = on;
  // Divisor 1193 gives about 999847 ns, near 1 kHz; divisor 0 stores period 0, which render_to
  // takes as silence.
  period_ns_ = divisor ? double(divisor) * kSecond / 1193182.0 : 0;
  phase_start_ = phase_start;
}

void SoundMixer::render_until(Time t, std::vector<std::int16_t>& out) {
  render_to(t);
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

}  // namespace vpc
