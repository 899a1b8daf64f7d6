// A video recording of a run, as one more sink of the machine's streams:
// the frames it showed and the sound it made, with any frontend and either
// clock. The recorder itself is the recorder module (recorder_module.h).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/sinks/record_options.h"
#include "host/sinks/recorder_module.h"
#include "host/sinks/sink.h"
#include "host/video/screen_change.h"

namespace vpc {

class Machine;

class Recording : public Sink {
 public:
  // The mixer's rate when nothing but the recording listens.
  static constexpr int kSoundRate = kRecordSoundRate;

  // What is wrong with the options for a recording; nothing when they do
  // (the module is loaded: check that it can be first, recorder_module()).
  static Problem check(const RecordOptions& options);

  // The module must have been loaded.
  Recording(Machine& machine, RecordOptions options);

  // Completes the file, the machine's time its end. A failure, here or on
  // the way, is the machine's: said once, and the run's status is 1.
  void complete(Time end);

  void frame(const Vga& vga, Time t) override;
  void sound(const std::vector<std::int16_t>& stereo, int rate, Time t) override;
  // The muxer lays sound and pictures out by their times, so the sound
  // may come in blocks as to a file (the same bytes, less work).
  Time sound_interval() const override { return kSecond / 8; }
  int sound_rate() const override { return kSoundRate; }
  void release() override;  // the program is being replaced: the file too is done
  void finish(Time t) override { complete(t); }
  // A subtitle on one of the streams the options asked for.
  void add_subtitle(int track, const std::string& text, Time start, Time end);

 private:
  void said(const Problem& problem);

  Machine& machine_;
  std::unique_ptr<RecorderApi> recorder_;
  ScreenChange change_;
  std::vector<std::uint32_t> pixels_;
  Time silent_until_ = 0;  // what the mixer left out before its first sound
  bool completed_ = false;
};

}  // namespace vpc
