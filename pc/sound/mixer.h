// The machine's sound: the OPL emulator and the PC speaker mixed into one
// stereo stream at the chip's 49716 Hz, freed of DC, and resampled once to
// the output's rate. Every register write and speaker change comes stamped
// with machine time; the mixer renders up to each stamp first, so timing
// is exact to the sample whatever the program does.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pc/core/time.h"
#include "pc/sound/dc_blocker.h"
#include "pc/sound/opl_emulator.h"
#include "pc/sound/resampler.h"
#include "pc/sound/speaker_wave.h"

namespace vpc {

// What the user sets, in percent of the port's own levels: everything,
// the music on the FM chip, and the PC speaker (effects, and the music
// when it plays there).
struct MixerLevels {
  int master = 100;
  int music = 100;
  int effects = 100;
};

class SoundMixer {
 public:
  static constexpr int kRate = 49716;
  // The speaker's square wave, of full scale: as loud as the FM music
  // around it, as when both came out of one amplifier.
  static constexpr double kSpeakerLevel = 0.083;

  explicit SoundMixer(OplKind opl, int output_rate = kRate, MixerLevels levels = {});
  // For an output that knows its rate only once it opens (the sound
  // device, at the first sound): `ask` is called then and gives the rate
  // (0: there is no output after all). The silence before is dropped.
  void rate_at_first_sound(std::function<int()> ask);

  void opl_write(Time t, std::uint8_t reg, std::uint8_t value);
  // The speaker follows PIT channel 2's square wave while `on`.
  void speaker(Time t, bool on, std::uint32_t divisor, Time phase_start);
  // Renders up to t and keeps it (the emulators are asked at the same
  // moments whenever the sound is handed over, so they give the same).
  void render_to(Time t);
  // Renders up to t and hands over what is new (interleaved stereo at the
  // output rate).
  void render_until(Time t, std::vector<std::int16_t>& out);
  // After the last render_until: what the resampler still holds.
  void finish(std::vector<std::int16_t>& out);
  // Nothing hears the sound for now (an output that drops it while it is
  // silent): from t on nothing is rendered or handed over, until the next
  // register write or speaker change, from whose time on it is again. The
  // chip then goes on from where it rested, its envelopes and oscillators
  // as they were: they moved below hearing. It rests only once the chip
  // has been left alone for a second (a note just struck may still be
  // rising out of silence) and the speaker is off.
  void rest(Time t);
  bool resting() const { return resting_; }
  std::uint64_t frames_rendered() const { return frames_; }  // at the chip's rate
  int output_rate() const { return output_rate_; }          // 0 until the first sound asks
  // The port's master volume, 0 to 100 percent, over everything mixed.
  void set_master_volume(int percent);
  int master_volume() const { return levels_.master; }
  bool has_opl() const { return opl_ != nullptr; }

 private:
  void set_output_rate(int rate);
  void hand_over(const std::vector<float>& mixed, std::vector<std::int16_t>& out);

  std::unique_ptr<OplEmulator> opl_;
  double opl_gain_;
  MixerLevels levels_;
  float music_gain_ = 0;
  float speaker_gain_ = 0;
  int output_rate_ = kRate;
  std::function<int()> ask_rate_;
  int prepared_rate_ = 0;  // the resampler's, before the output opens
  std::unique_ptr<Resampler> resampler_;  // none when the output runs at the chip's rate
  SpeakerWave speaker_;
  DcBlocker dc_[2] = {DcBlocker(kRate), DcBlocker(kRate)};
  std::vector<std::int16_t> chip_;  // the emulator's own samples
  std::vector<float> mixed_;       // mixed at the chip's rate, not yet handed over
  std::vector<float> resampled_;
  std::uint64_t frames_ = 0;
  bool resting_ = false;
  Time last_change_ = 0;  // the last register write or speaker change
};

}  // namespace vpc
