// A video recording of a run, as one more sink of the machine's two
// streams: it is one of the frontends (the frames), and it sits between
// the machine and its sound output, which still gets everything (the
// samples). Works with any frontend and either clock.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/video/frontend.h"
#include "host/sinks/video_recorder.h"
#include "host/audio/audio_output.h"

namespace vpc {

class Machine;

class Recording : public Frontend {
 public:
  // The mixer's rate when nothing but the recording listens.
  static constexpr int kSoundRate = VideoRecorder::kSoundRate;

  Recording(Machine& machine, RecordOptions options);

  // What the machine plays into: `output` (may be absent) and the file.
  AudioOutput* listen(AudioOutput* output);
  // Completes the file, the machine's time its end. A failure, here or on
  // the way, is the machine's: said once, and the run's status is 1.
  void complete();

  void show_frame(const Vga& vga, Time t) override;

 private:
  class SoundTap : public AudioOutput {
   public:
    explicit SoundTap(Recording& r) : r_(r) {}
    void play(const std::vector<std::int16_t>& stereo) override;
    void finish() override;  // the program is being replaced: the file too is done
    std::string where() const override;
    int rate() const override;

   private:
    Recording& r_;
  };
  void check();

  Machine& machine_;
  std::string path_;
  VideoRecorder recorder_;
  SoundTap tap_{*this};
  AudioOutput* output_ = nullptr;
  std::vector<std::uint8_t> last_screen_;  // mode, window and DAC: unchanged refreshes cost nothing
  std::vector<std::uint32_t> pixels_;
  Time silent_until_ = 0;  // what the mixer left out before its first sound
  bool completed_ = false;
};

}  // namespace vpc
