// --audio=wav:FILE: the mixed sound to a WAV file (host/sinks/wav_file).
// The choice is the sound group's, which also picks the device.
#include "host/session/outputs/output_kind.h"
#include "host/sinks/wav_file.h"

namespace vpc {

namespace {

std::string wav_path(const PortOptions& o) {
  return o.sound.audio.rfind("wav:", 0) == 0 ? o.sound.audio.substr(4) : std::string();
}

class WavFileOutput final : public OutputKind {
 public:
  std::vector<OutputPath> paths(const PortOptions& o) const override {
    const std::string path = wav_path(o);
    if (path.empty()) return {};
    return {{"--audio", path, false, true, "wav:"}};
  }
  std::optional<Refusal> make(RunOutputs& run) const override {
    const std::string path = wav_path(run.options);
    if (path.empty()) return std::nullopt;
    run.add(std::make_unique<WavOutput>(path, run.options.sound.audio_rate, run.fails_the_run()));
    return std::nullopt;
  }
};

}  // namespace

const OutputKind& wav_output() {
  static const WavFileOutput kind;
  return kind;
}

}  // namespace vpc
