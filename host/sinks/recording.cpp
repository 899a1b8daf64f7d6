#include "host/sinks/recording.h"

#include <algorithm>

#include "host/video/frame.h"
#include "pc/machine.h"

namespace vpc {

Problem Recording::check(const RecordOptions& options) {
  const auto module = recorder_module();
  if (!module) return module.why();
  return (*module)->check(options);
}

Recording::Recording(Machine& machine, RecordOptions options) : machine_(machine), pixels_(kScreenPixels) {
  if (const auto module = recorder_module()) recorder_.reset((*module)->open(options));
}

void Recording::complete(Time end) {
  if (completed_ || !recorder_) return;
  completed_ = true;
  said(recorder_->finish(end));
}

void Recording::release() { complete(machine_.now()); }

// The machine says the first, once.
void Recording::said(const Problem& problem) {
  if (problem) machine_.fail("--record: " + *problem);
}

// Text mode is not drawn: black, as the window shows nothing then.
void Recording::frame(const Vga& vga, Time t) {
  if (completed_ || !recorder_) return;
  if (!change_.changed(vga, machine_.mouse.cursor_shown())) return;
  if (vga.mode == VideoMode::graphics) {
    convert_frame(vga, pixels_.data());
    machine_.mouse.draw_cursor(pixels_.data());
  } else {
    std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u);
  }
  said(recorder_->add_frame(pixels_.data(), t));
}

void Recording::add_subtitle(int track, const std::string& text, Time start, Time end) {
  if (!completed_ && recorder_) said(recorder_->add_subtitle(track, text, start, end));
}

// A mixer whose output opens at the first sound hands nothing over until
// then (its rate not known yet): the sound starts where that ended.
void Recording::sound(const std::vector<std::int16_t>& stereo, int rate, Time t) {
  if (stereo.empty() && rate == 0) silent_until_ = t;
  if (!completed_ && recorder_) said(recorder_->add_sound(stereo.data(), stereo.size() / 2, rate, silent_until_));
}

}  // namespace vpc
