/*
 * Holds the place of a sound device until open_for_sound() runs the maker, then passes playing and
 * the counts on to what it made. Without a device, sound given to play() is dropped and drops()
 * still reads 0.
 */
#include "host/audio/first_sound_device.h"

namespace vpc {

namespace {

class FirstSoundDevice : public SoundDevice {
 public:
  FirstSoundDevice(int rate, SoundDeviceMaker make, std::function<void(const std::string&)> notice)
      : rate_(rate), make_(std::move(make)), notice_(std::move(notice)) {}
  void play(const std::vector<std::int16_t>& stereo) override {
    if (device_) device_->play(stereo);
  }
  void finish() override {
    if (device_) device_->finish();
  }
  std::string where() const override { return device_ ? device_->where() : "the sound device"; }
  // After a failed maker this still gives the rate asked for; only open_for_sound() tells of the
  // failure, with 0.
  int rate() const override { return device_ ? device_->rate() : rate_; }
  int open_for_sound() override {
    if (!tried_) {
      // Set before the maker runs and never cleared: a failure is final, and its notice comes
      // once.
      tried_ = true;
      auto made = make_();
      if (made) {
        device_ = std::move(*made);
      } else if (notice_) {
        notice_("no sound device (" + made.why() + "); playing silently");
      }
    }
    // The device made may open its own stream here, so this can be 0 or another rate even though
    // the maker succeeded.
    return device_ ? device_->open_for_sound() : 0;
  }
  std::uint64_t frames_played() const override { return device_ ? device_->frames_played() : 0; }
  std::uint64_t frames_queued() const override { return device_ ? device_->frames_queued() : 0; }
  std::uint64_t drops() const override { return device_ ? device_->drops() : 0; }
  std::uint64_t underruns() const override { return device_ ? device_->underruns() : 0; }

 private:
  int rate_;
  SoundDeviceMaker make_;
  std::function<void(const std::string&)> notice_;
  bool tried_ = false;
  std::unique_ptr<SoundDevice> device_;
};

}  // namespace

std::unique_ptr<SoundDevice> sound_device_at_first_sound(int rate, SoundDeviceMaker make,
                                                         std::function<void(const std::string&)> notice) {
  return std::make_unique<FirstSoundDevice>(rate, std::move(make), std::move(notice));
}

}  // namespace vpc
