// The host of a machine that shows its frames on a frontend and plays its
// sound into an output (either may be absent): what every program, tool
// and test that runs a machine hands it as its way up.
#pragma once
#include <functional>
#include <string>

#include "host/audio/audio_output.h"
#include "host/sinks/vgm_log.h"
#include "host/video/frontend.h"
#include "pc/host.h"

namespace vpc {

class OutputHost : public Host {
 public:
  using Say = std::function<void(const std::string&)>;
  explicit OutputHost(Frontend* screen = nullptr, AudioOutput* audio = nullptr, Say say = {})
      : screen_(screen), audio_(audio), say_(std::move(say)) {}

  void set_screen(Frontend* screen) { screen_ = screen; }
  void set_audio(AudioOutput* audio) { audio_ = audio; }
  void set_opl_log(VgmLog* log) { opl_log_ = log; }  // the FM card's register writes

  void frame_ready(const Vga& vga, Time t) override;
  void mode_changed(VideoMode mode) override;
  void sound_ready(const std::vector<std::int16_t>& stereo, int rate, Time t) override;
  void say(const std::string& line) override;
  void release() override;
  std::string replace_program(const std::string& path, const std::vector<std::string>& args) override;
  Time presentation_time() const override;
  void opl_written(Time t, std::uint8_t reg, std::uint8_t value) override;

 private:
  Frontend* screen_;
  AudioOutput* audio_;
  VgmLog* opl_log_ = nullptr;
  Say say_;
};

}  // namespace vpc
