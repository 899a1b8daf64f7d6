/*
 * Fans out what a running machine produces: frames and sound go to the screen or sound device when
 * there is one, and then to the sinks in the order they were added. Register writes and drawn text
 * go to the sinks alone, mode changes to the screen alone. The host owns none of these objects, so
 * they must outlive its last call.
 */
#include "host/session/output_host.h"

#include <algorithm>

#include "host/util/port_clock.h"
#include "host/util/process.h"

namespace vpc {

void OutputHost::frame_ready(const Vga& vga, Time t) {
  if (screen_) screen_->show_frame(vga, t);
  for (Sink* s : sinks_) s->frame(vga, t);
}

void OutputHost::mode_changed(VideoMode mode) {
  if (screen_) screen_->mode_changed(mode);
}

void OutputHost::sound_ready(const std::vector<std::int16_t>& stereo, int rate, Time t) {
  if (audio_) audio_->play(stereo);
  for (Sink* s : sinks_) s->sound(stereo, rate, t);
}

Time OutputHost::sound_interval() const {
  // With a sound device the least interval starts at 0. Without one it starts at kSecond and a
  // sink can only shorten it: sinks asking for kSecond / 2 and kSecond / 10 give kSecond / 10.
  Time interval = audio_ ? 0 : kSecond;
  for (const Sink* s : sinks_) interval = std::min(interval, s->sound_interval());
  return interval;
}

void OutputHost::opl_written(Time t, std::uint8_t reg, std::uint8_t value) {
  for (Sink* s : sinks_) s->opl_written(t, reg, value);
}

bool OutputHost::wants_text() const {
  for (const Sink* s : sinks_) {
    if (s->wants_text()) return true;
  }
  return false;
}

void OutputHost::text_drawn(const TextDrawn& text) {
  for (Sink* s : sinks_) s->text_drawn(text);
}

void OutputHost::say(const std::string& line) {
  // Calling an empty std::function would throw, so the base class speaks when no Say was given.
  if (say_) {
    say_(line);
  } else {
    SystemHost::say(line);
  }
}

// The screen given up, the sound so far and its file made whole.
void OutputHost::release() {
  if (screen_) screen_->release();
  if (audio_) audio_->finish();
  for (Sink* s : sinks_) s->release();
}

void OutputHost::finish(Time end) {
  if (screen_) screen_->finish();
  if (audio_) audio_->finish();
  for (Sink* s : sinks_) s->finish(end);
}

std::string OutputHost::replace_program(const std::string& path, const std::vector<std::string>& args) {
  return replace_process(path, args);
}

void OutputHost::sleep_until(Time t) {
  if (screen_) {
    screen_->wait_until(t);
  } else {
    host_sleep_until(t);
  }
}

Time OutputHost::presentation_time() const { return screen_ ? screen_->presentation_time() : 0; }

}  // namespace vpc
