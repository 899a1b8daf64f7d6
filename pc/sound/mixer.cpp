/*
 * Turns time-stamped register writes and speaker changes into one stereo stream. Each change first
 * renders up to its stamp, so the old state sounds until then; frames gather in mixed_ at the
 * chip's rate until render_until converts them and hands them over as 16-bit samples. frames_ is
 * the clock they share and never runs back, so stamps should come in rising order.
 */
#include "pc/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vpc {

namespace {

constexpr double kPitInputHz = 1193182;
// How long the chip is left alone before it may rest.
constexpr Time kSettle = kSecond;
constexpr double kSpeakerCutoffHz = 22000;

// Machine time in (fractional) samples at the chip's rate.
double sample_time(Time t) {
  const __int128 scaled = static_cast<__int128>(t) * SoundMixer::kRate;
  return double(static_cast<std::int64_t>(scaled / kSecond)) + double(static_cast<std::int64_t>(scaled % kSecond)) / kSecond;
}

// Rounds down: half a second is frame 24858.
std::int64_t frame_at(Time t) {
  return static_cast<std::int64_t>(static_cast<__int128>(t) * SoundMixer::kRate / kSecond);
}

float fraction(int percent) { return static_cast<float>(std::clamp(percent, 0, 100)) / 100; }

}  // namespace

SoundMixer::SoundMixer(OplKind opl, int output_rate, MixerLevels levels)
    : opl_(make_opl_emulator(opl, kRate)), opl_gain_(opl_output_gain(opl)), levels_(levels), speaker_(kSpeakerCutoffHz / kRate) {
  set_master_volume(levels.master);
  set_output_rate(output_rate);
}

void SoundMixer::set_output_rate(int rate) {
  output_rate_ = rate;
  resampler_ = rate == kRate || rate == 0 ? nullptr : std::make_unique<Resampler>(kRate, rate);
}

void SoundMixer::rate_at_first_sound(std::function<int()> ask) {
  ask_rate_ = std::move(ask);
  // The resampler for the rate asked for is made now, not at the first
  // sound, where the output has just set the wall clock going again: it
  // serves if the output opens at that rate.
  prepared_rate_ = output_rate_;
  output_rate_ = 0;
}

void SoundMixer::set_master_volume(int percent) {
  levels_.master = std::clamp(percent, 0, 100);
  // The percentages multiply: music 50 under master 50 plays at a quarter. Frames already in
  // mixed_ keep their old gain.
  music_gain_ = static_cast<float>(opl_gain_ / 32768) * fraction(levels_.music) * fraction(levels_.master);
  speaker_gain_ = static_cast<float>(kSpeakerLevel) * fraction(levels_.effects) * fraction(levels_.master);
}

void SoundMixer::render_to(Time t) {
  const std::int64_t target = frame_at(t);
  // A stamp within the frame already reached renders nothing.
  if (target <= static_cast<std::int64_t>(frames_)) return;
  const auto n = static_cast<int>(target - static_cast<std::int64_t>(frames_));
  frames_ = static_cast<std::uint64_t>(target);
  // The clock and the speaker still advance during a rest, so later stamps land on the right
  // frame; only the chip stands still.
  if (resting_) {
    speaker_.skip(n);
    return;
  }
  const std::size_t base = mixed_.size();
  mixed_.resize(base + static_cast<std::size_t>(n) * 2);
  float* mix = mixed_.data() + base;
  if (opl_) {
    chip_.resize(static_cast<std::size_t>(n) * 2);
    opl_->render(chip_.data(), n);
  } else {
    chip_.assign(static_cast<std::size_t>(n) * 2, 0);
  }
  // The speaker goes in first; the loop then adds the chip and filters the sum, each channel with
  // its own DC state.
  speaker_.render(mix, n, speaker_gain_);
  for (int i = 0; i < n; ++i) {
    mix[2 * i] = dc_[0].step(chip_[2 * i] * music_gain_ + mix[2 * i]);
    mix[2 * i + 1] = dc_[1].step(chip_[2 * i + 1] * music_gain_ + mix[2 * i + 1]);
  }
}

void SoundMixer::rest(Time t) {
  render_to(t);
  if (t - last_change_ >= kSettle && speaker_.silent()) resting_ = true;
}

void SoundMixer::opl_write(Time t, std::uint8_t reg, std::uint8_t value) {
  if (!opl_) return;
  // Before resting_ is cleared: otherwise the whole rest would be rendered now instead of skipped.
  render_to(t);
  resting_ = false;
  last_change_ = t;
  opl_->write(reg, value);
}

void SoundMixer::speaker(Time t, bool on, std::uint32_t divisor, Time phase_start) {
  render_to(t);
  resting_ = false;
  last_change_ = t;
  // The divisor becomes a period in samples: 1193 gives about 49.7. A divisor of 0 counts as off.
  speaker_.change(sample_time(t), on && divisor > 0, double(divisor) * kRate / kPitInputHz, sample_time(phase_start));
}

void SoundMixer::hand_over(const std::vector<float>& mixed, std::vector<std::int16_t>& out) {
  const std::size_t base = out.size();
  out.resize(base + mixed.size());
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    // Clamped before rounding, so the added half cannot leave the 16-bit range: 1.5 ends at 32767.
    const float v = std::clamp(mixed[i] * 32767.0f, -32768.0f, 32767.0f);
    out[base + i] = static_cast<std::int16_t>(v < 0 ? v - 0.5f : v + 0.5f);  // to the nearest
  }
}

void SoundMixer::render_until(Time t, std::vector<std::int16_t>& out) {
  render_to(t);
  if (ask_rate_) {  // the output opens at the first sound
    // An empty batch counts as silence too, so it does not open the output.
    if (std::all_of(mixed_.begin(), mixed_.end(), [](float s) { return s == 0; })) {
      mixed_.clear();
      return;
    }
    // Emptied before the call, so the rate is asked for once.
    const int rate = std::exchange(ask_rate_, nullptr)();
    if (rate == prepared_rate_) {
      output_rate_ = rate;
    } else {
      set_output_rate(rate);
    }
  }
  if (output_rate_ == 0) {  // none opened
    mixed_.clear();
    return;
  }
  if (resampler_) {
    // process appends, so the last batch must go first.
    resampled_.clear();
    resampler_->process(mixed_.data(), mixed_.size() / 2, resampled_);
    hand_over(resampled_, out);
  } else {
    hand_over(mixed_, out);
  }
  mixed_.clear();
}

// Renders nothing itself, so render_until must have run up to the end. A prepared resampler that
// never took input adds nothing.
void SoundMixer::finish(std::vector<std::int16_t>& out) {
  if (!resampler_) return;
  resampled_.clear();
  resampler_->flush(resampled_);
  hand_over(resampled_, out);
}

}  // namespace vpc
