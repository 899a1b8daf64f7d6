// The machine's sound: the OPL emulator and the PC speaker mixed into one
// stereo stream at the chip's 49716 Hz. Every register write and speaker
// change comes stamped with machine time; the mixer renders up to each
// stamp first, so timing is exact to the sample whatever the program does.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine/time.h"
#include "platform/sound/opl_emulator.h"

namespace vpc {

class SoundMixer {
 public:
  static constexpr int kRate = 49716;
  // Emulated OPL output sits low; this brings typical music to a sound
  // level without clipping.
  static constexpr double kOplGain = 1.5;
  static constexpr double kSpeakerLevel = 0.22;  // of full scale

  explicit SoundMixer(OplKind opl);

  void opl_write(Time t, std::uint8_t reg, std::uint8_t value);
  // The speaker follows PIT channel 2's square wave while `on`.
  void speaker(Time t, bool on, std::uint32_t divisor, Time phase_start);
  // Renders up to t and hands over what is new (interleaved stereo).
  void render_until(Time t, std::vector<std::int16_t>& out);
  std::uint64_t frames_rendered() const { return frames_; }
  // The port's master volume, 0 to 100 percent, over everything mixed.
  void set_master_volume(int percent);
  int master_volume() const { return master_percent_; }
  bool has_opl() const { return opl_ != nullptr; }

 private:
  void render_to(Time t);
  static std::int64_t frame_at(Time t);

  std::unique_ptr<OplEmulator> opl_;
  std::vector<std::int16_t> pending_;  // rendered, not yet handed over
  std::vector<std::int16_t> scratch_;
  std::uint64_t frames_ = 0;
  int master_percent_ = 100;
  double master_ = 1.0;
  bool speaker_on_ = false;
  double period_ns_ = 0;
  Time phase_start_ = 0;
};

}  // namespace vpc
