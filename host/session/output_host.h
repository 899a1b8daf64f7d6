// The host of a machine that shows its frames on a frontend, plays its
// sound into an output (either may be absent) and hands every stream to
// its sinks: what every program, tool and test that runs a machine hands
// it as its way up.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/audio/audio_output.h"
#include "host/sinks/sink.h"
#include "host/video/frontend.h"
#include "host/util/system_host.h"

namespace vpc {

class OutputHost : public SystemHost {
 public:
  using Say = std::function<void(const std::string&)>;
  explicit OutputHost(Frontend* screen = nullptr, AudioOutput* audio = nullptr, Say say = {})
      : screen_(screen), audio_(audio), say_(std::move(say)) {}

  void set_screen(Frontend* screen) { screen_ = screen; }
  void set_audio(AudioOutput* audio) { audio_ = audio; }
  // An output of the run; it gets every stream from now on.
  void add_sink(Sink* sink) { sinks_.push_back(sink); }
  // The run is over: every sink finished.
  void finish(Time end);

  void frame_ready(const Vga& vga, Time t) override;
  void mode_changed(VideoMode mode) override;
  void sound_ready(const std::vector<std::int16_t>& stereo, int rate, Time t) override;
  // A sound device wants its sound at every refresh; else the sinks say.
  Time sound_interval() const override;
  void say(const std::string& line) override;
  void release() override;
  std::string replace_program(const std::string& path, const std::vector<std::string>& args) override;
  Time presentation_time() const override;
  // The real clock's waits: the screen's own (at the display's refreshes),
  // or the host's sleep.
  void sleep_until(Time t) override;
  void opl_written(Time t, std::uint8_t reg, std::uint8_t value) override;
  bool wants_text() const override;  // when a sink does
  void text_drawn(const TextDrawn& text) override;

 private:
  Frontend* screen_;
  AudioOutput* audio_;
  Say say_;
  std::vector<Sink*> sinks_;
};

}  // namespace vpc
