// The browser page's sound: the mixed stream goes to the page's
// AudioWorklet (web/qz-audio-worklet.js), which plays it at the chip's rate.
#pragma once
#include "host/audio/audio_output.h"
#include "pc/sound/mixer.h"

namespace vpc {

class Machine;

class WebAudioOutput : public AudioOutput {
 public:
  explicit WebAudioOutput(Machine& machine) : machine_(machine) {}
  void play(const std::vector<std::int16_t>& stereo) override;
  void finish() override;
  std::string where() const override { return "the page's sound"; }
  int rate() const override { return SoundMixer::kRate; }  // the page steps it to its context's

 private:
  Machine& machine_;
};

}  // namespace vpc
