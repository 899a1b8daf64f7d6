#include <cstdlib>
#include <string>

#include "host/audio/sdl_audio_output.h"

#ifdef QZ_PULSE
#include "host/audio/pulse_output.h"
#endif

namespace vpc {

namespace {

// Chooses at the first sound, so that a run that plays nothing does not
// so much as ask the sound server.
class SystemSoundDevice : public SoundDevice {
 public:
  SystemSoundDevice(int rate, std::function<void()> on_stall, std::function<void(const std::string&)> notice)
      : rate_(rate), on_stall_(std::move(on_stall)), notice_(std::move(notice)) {}
  void play(const std::vector<std::int16_t>& stereo) override {
    if (chosen_) chosen_->play(stereo);
  }
  std::string where() const override { return chosen_ ? chosen_->where() : "the sound device"; }
  int rate() const override { return chosen_ ? chosen_->rate() : rate_; }
  int open_for_sound() override {
    if (!chosen_) choose();
    return chosen_->open_for_sound();
  }
  std::uint64_t frames_played() const override { return chosen_ ? chosen_->frames_played() : 0; }
  std::uint64_t frames_queued() const override { return chosen_ ? chosen_->frames_queued() : 0; }
  std::uint64_t drops() const override { return chosen_ ? chosen_->drops() : 0; }
  std::uint64_t underruns() const override { return chosen_ ? chosen_->underruns() : 0; }

 private:
  void choose() {
#ifdef QZ_PULSE
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string named = driver ? driver : "";
    if (named.empty() || named == "pulseaudio" || named == "pulse") chosen_ = PulseOutput::connect(rate_, on_stall_, notice_);
    if (chosen_) return;
#endif
    chosen_ = std::make_unique<SdlAudioOutput>(rate_, on_stall_, notice_);
  }

  int rate_;
  std::function<void()> on_stall_;
  std::function<void(const std::string&)> notice_;
  std::unique_ptr<SoundDevice> chosen_;
};

}  // namespace

std::unique_ptr<SoundDevice> system_sound_device(int rate, std::function<void()> on_stall,
                                                 std::function<void(const std::string&)> notice) {
  return std::make_unique<SystemSoundDevice>(rate, std::move(on_stall), std::move(notice));
}

}  // namespace vpc
