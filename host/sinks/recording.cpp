#include "host/sinks/recording.h"

#include <algorithm>
#include <cstring>

#include "host/video/frame.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"

namespace vpc {

Recording::Recording(Machine& machine, RecordOptions options)
    : machine_(machine), path_(options.path), recorder_(std::move(options)), pixels_(kScreenPixels) {}

AudioOutput* Recording::listen(AudioOutput* output) {
  output_ = output;
  return &tap_;
}

void Recording::complete() {
  if (completed_) return;
  completed_ = true;
  recorder_.finish(machine_.now());
  check();
}

void Recording::check() {
  if (recorder_.failed()) machine_.fail("--record: " + recorder_.error());
}

// Text mode is not drawn: black, as the window shows nothing then.
void Recording::show_frame(const Vga& vga, Time t) {
  if (completed_) return;
  const std::size_t n = 1 + kScreenPixels + vga.dac.size();
  const std::uint8_t graphics = vga.mode == VideoMode::graphics;
  if (!machine_.mouse.cursor_shown() && last_screen_.size() == n && last_screen_[0] == graphics &&
      std::memcmp(&last_screen_[1], vga.window.data(), kScreenPixels) == 0 &&
      std::memcmp(&last_screen_[1 + kScreenPixels], vga.dac.data(), vga.dac.size()) == 0) {
    return;
  }
  last_screen_.resize(n);
  last_screen_[0] = graphics;
  std::memcpy(&last_screen_[1], vga.window.data(), kScreenPixels);
  std::memcpy(&last_screen_[1 + kScreenPixels], vga.dac.data(), vga.dac.size());
  if (graphics) {
    convert_frame(vga, pixels_.data());
    machine_.mouse.draw_cursor(pixels_.data());
  } else {
    std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u);
  }
  recorder_.add_frame(pixels_.data(), t);
  check();
}

// A mixer whose output opens at the first sound hands nothing over until
// then (its rate not known yet): the sound starts where that ended.
void Recording::SoundTap::play(const std::vector<std::int16_t>& stereo) {
  if (r_.output_) r_.output_->play(stereo);
  const SoundMixer& mixer = *r_.machine_.sound();
  if (stereo.empty() && mixer.output_rate() == 0) r_.silent_until_ = r_.machine_.now();
  if (!r_.completed_) r_.recorder_.add_sound(stereo.data(), stereo.size() / 2, mixer.output_rate(), r_.silent_until_);
}

void Recording::SoundTap::finish() {
  if (r_.output_) r_.output_->finish();
  r_.complete();
}

std::string Recording::SoundTap::where() const { return r_.output_ ? r_.output_->where() : r_.path_; }

int Recording::SoundTap::rate() const { return r_.output_ ? r_.output_->rate() : kSoundRate; }

}  // namespace vpc
