// What a listener hears: the emulators and the speaker at one loudness, no
// DC and no clipping, and a speaker whose square wave does not alias.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "host/session/output_host.h"
#include "engine/resource/pack.h"
#include "engine/sound/music.h"
#include "pc/pc.h"
#include "host/audio/audio_output.h"
#include "host/sinks/wav_file.h"
#include "pc/sound/mixer.h"
#include "pc/sound/resampler.h"
#include "tests/support.h"

namespace {

class Collect : public vpc::AudioOutput {
 public:
  void play(const std::vector<std::int16_t>& s) override { samples.insert(samples.end(), s.begin(), s.end()); }
  std::string where() const override { return "memory"; }
  int rate() const override { return 48000; }
  std::vector<std::int16_t> samples;
};

// A kit song through the sequencer on the virtual clock, at 48000 Hz.
// OplKind::none plays it on the speaker.
std::vector<std::int16_t> render_kit_song(int index, vpc::OplKind kind, double seconds = 8,
                                          vpc::MixerLevels levels = {}) {
  vpc::Machine machine(vpc::ClockMode::virtual_time);
  machine.set_opl_card(kind != vpc::OplKind::none);
  Collect out;
  machine.install_sound(std::make_unique<vpc::SoundMixer>(kind, out.rate(), levels));
  vpc::OutputHost audio_host(nullptr, &out);
  vpc::ProgramRun run(machine, &audio_host);
  music_running = 0;
  music_volume = 100;
  music_enabled = 1;
  music_init();
  BlockPtr song = pack_load_entry(QZ_DEMO_DATA "/QZ.MUS", static_cast<std::int16_t>(index));
  EXPECT_TRUE(song && start_song(std::move(song), 0));
  while (machine.now() < static_cast<vpc::Time>(seconds * vpc::kSecond)) cpu_idle();
  stop_song();
  music_off();
  machine.finish_audio();
  return std::move(out.samples);
}

struct Levels {
  double rms_db, dc;  // of full scale
  int clipped;
};

Levels measure(const std::vector<std::int16_t>& s) {
  double sum = 0, square = 0;
  int clipped = 0;
  for (std::int16_t v : s) {
    sum += v / 32768.0;
    square += (v / 32768.0) * (v / 32768.0);
    clipped += v == 32767 || v == -32768;
  }
  const double n = static_cast<double>(s.size());
  return {10 * std::log10(square / n), std::abs(sum / n), clipped};
}

// The intro's opening song (10) and the kit's loudest (13): every emulator
// as loud as Nuked within 1 dB, the speaker within 2 dB on the opening.
TEST(SoundLevels, EveryChipAndTheSpeakerPlayAsLoudAsNukedWithoutClippingOrDc) {
  struct Case {
    int song;
    vpc::OplKind kind;
    double tolerance_db;
  } cases[] = {
      {10, vpc::OplKind::mame, 1}, {10, vpc::OplKind::woody, 1}, {10, vpc::OplKind::ken, 1},
      {10, vpc::OplKind::none, 2}, {13, vpc::OplKind::mame, 1}, {13, vpc::OplKind::woody, 1},
      {13, vpc::OplKind::ken, 1},
  };
  for (int song : {10, 13}) {
    const Levels nuked = measure(render_kit_song(song, vpc::OplKind::nuked));
    SCOPED_TRACE("song " + std::to_string(song));
    EXPECT_EQ(nuked.clipped, 0);
    EXPECT_LT(nuked.dc, 0.001);
    EXPECT_GT(nuked.rms_db, -30);
    for (const Case& c : cases) {
      if (c.song != song) continue;
      SCOPED_TRACE(vpc::opl_kind_name(c.kind));
      const Levels l = measure(render_kit_song(song, c.kind));
      EXPECT_NEAR(l.rms_db, nuked.rms_db, c.tolerance_db);
      EXPECT_EQ(l.clipped, 0);
      EXPECT_LT(l.dc, 0.001);
    }
  }
}

// The music volume scales the FM chip, the effects volume the speaker,
// the master volume both; in percent of the amplitude.
TEST(SoundLevels, MusicEffectsAndMasterVolumesEachScaleTheirOwn) {
  constexpr double kSeconds = 3;
  const double fm = measure(render_kit_song(10, vpc::OplKind::nuked, kSeconds)).rms_db;
  const double speaker = measure(render_kit_song(10, vpc::OplKind::none, kSeconds)).rms_db;
  const struct {
    vpc::MixerLevels levels;
    double fm_factor, speaker_factor;  // of the RMS amplitude at full volume
  } cases[] = {
      {{100, 50, 100}, 0.5, 1}, {{100, 100, 50}, 1, 0.5}, {{100, 100, 0}, 1, 0},
      {{50, 100, 100}, 0.5, 0.5}, {{0, 100, 100}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels.master) + " " + std::to_string(c.levels.music) + " " +
                 std::to_string(c.levels.effects));
    const double fm_db = measure(render_kit_song(10, vpc::OplKind::nuked, kSeconds, c.levels)).rms_db;
    const double speaker_db = measure(render_kit_song(10, vpc::OplKind::none, kSeconds, c.levels)).rms_db;
    EXPECT_NEAR(std::pow(10, (fm_db - fm) / 20), c.fm_factor, 0.005);
    EXPECT_NEAR(std::pow(10, (speaker_db - speaker) / 20), c.speaker_factor, 0.005);
  }
}

// Power spectrum in dB (Blackman-Harris window, its sidelobes near -92 dB).
std::vector<double> spectrum_db(const std::vector<double>& x) {
  const int n = static_cast<int>(x.size());
  std::vector<double> in(x.size());
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / (n - 1);
    in[i] = x[i] * (0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a));
  }
  std::vector<fftw_complex> out(static_cast<std::size_t>(n / 2 + 1));
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  std::vector<double> db(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    db[i] = 10 * std::log10(out[i][0] * out[i][0] + out[i][1] * out[i][1] + 1e-30);
  }
  return db;
}

// Note 69 on the speaker (880 Hz): below 20 kHz there is nothing but the
// tone and its odd harmonics down to 60 dB under the tone; the lines that
// the harmonics above the output's Nyquist frequency would fold down are
// not there. At the output rate and at the chip's own.
TEST(SpeakerSound, Note69HasNoAliasLinesWithin60dBOfItsTone) {
  constexpr std::uint32_t kDivisor = 1356;  // 1193182 / 880
  constexpr double kTone = 1193182.0 / kDivisor;
  constexpr int kFft = 32768;
  for (int rate : {48000, vpc::SoundMixer::kRate}) {
    SCOPED_TRACE(rate);
    vpc::SoundMixer mixer(vpc::OplKind::none, rate);
    mixer.speaker(0, true, kDivisor, 0);
    std::vector<std::int16_t> s;
    mixer.render_until(vpc::kSecond, s);
    ASSERT_GE(s.size(), 2u * (kFft + rate / 10));
    std::vector<double> left(kFft);
    for (int i = 0; i < kFft; ++i) left[i] = s[2 * (i + rate / 10)];  // past the high-pass's settling
    const std::vector<double> db = spectrum_db(left);
    const double bin_hz = double(rate) / kFft;
    const double tone = db[static_cast<std::size_t>(std::lround(kTone / bin_hz))];
    double worst = -1e9, worst_hz = 0;
    for (std::size_t i = 1; i < db.size() && i * bin_hz < 20000; ++i) {
      const double hz = i * bin_hz;
      const double k = std::round(hz / kTone);
      const bool odd_harmonic = std::fmod(k, 2) == 1 && std::abs(hz - k * kTone) < 6 * bin_hz;
      if (!odd_harmonic && db[i] > worst) {
        worst = db[i];
        worst_hz = hz;
      }
    }
    EXPECT_LT(worst, tone - 60) << "a line at " << worst_hz << " Hz";
  }
}

// The sound device opens at the first sound and plays at its own rate: the
// mixer asks for the rate then, once, and drops the silence before, whether
// the device gives the rate it was made for (its resampler made before) or
// another. A run that never sounds asks nothing and hands over nothing.
TEST(SoundOutputRate, AskedOnceAtTheFirstSoundWithTheSilenceBeforeDropped) {
  struct Case {
    int made_for, opened_at;
  };
  for (const Case c : {Case{vpc::SoundMixer::kRate, 44100}, Case{48000, 48000}, Case{48000, 44100}}) {
    SCOPED_TRACE(testing::Message() << c.made_for << " -> " << c.opened_at);
    vpc::SoundMixer mixer(vpc::OplKind::none, c.made_for);
    int asked = 0;
    mixer.rate_at_first_sound([&asked, &c] {
      ++asked;
      return c.opened_at;
    });
    std::vector<std::int16_t> s;
    mixer.render_until(vpc::kSecond / 2, s);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(mixer.output_rate(), 0);
    EXPECT_TRUE(s.empty());
    mixer.speaker(vpc::kSecond / 2, true, 1356, vpc::kSecond / 2);
    mixer.render_until(vpc::kSecond, s);
    mixer.render_until(2 * vpc::kSecond, s);
    mixer.finish(s);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mixer.output_rate(), c.opened_at);
    EXPECT_NEAR(double(s.size()), 1.5 * c.opened_at * 2, 2 * 10.0);  // from the sound's first sample on
  }
  vpc::SoundMixer silent(vpc::OplKind::none, 48000);
  bool asked = false;
  silent.rate_at_first_sound([&asked] { return asked = true, 48000; });
  std::vector<std::int16_t> s;
  silent.render_until(vpc::kSecond, s);
  silent.finish(s);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(s.empty());
}

// The speaker's steps start at the moment it is switched on, not a sample
// before, wherever within a sample that moment falls (at the chip's rate,
// where one sample is 20.1 us).
TEST(SpeakerSound, NothingSoundsBeforeTheSpeakerIsSwitchedOn) {
  for (double at : {100.0, 100.25, 100.5, 100.99}) {
    SCOPED_TRACE(at);
    vpc::SoundMixer mixer(vpc::OplKind::none);
    const auto t = static_cast<vpc::Time>(at * vpc::kSecond / vpc::SoundMixer::kRate);
    mixer.speaker(t, true, 1356, t);
    std::vector<std::int16_t> s;
    mixer.render_until(t + vpc::kSecond / 100, s);
    const auto first_heard = static_cast<std::size_t>(at) + 1;
    for (std::size_t i = 0; i < first_heard; ++i) ASSERT_EQ(s[2 * i], 0) << "sample " << i;
    EXPECT_NE(s[2 * (first_heard + vpc::SpeakerWave::kHalfWidth)], 0);
  }
}

// An output that drops the sound while nothing sounds lets the mixer rest:
// nothing is rendered or handed over from then until the next register
// write or speaker change, and what that plays comes at its own time. It
// does not rest within a second of a write (a note may still be rising),
// nor while the speaker sounds.
TEST(SoundRest, NothingIsMadeUntilTheNextWriteWhoseNoteSoundsFromItsTime) {
  constexpr vpc::Time ms = vpc::kMillisecond;
  constexpr double kPerMs = vpc::SoundMixer::kRate / 1000.0;
  vpc::SoundMixer mixer(vpc::OplKind::nuked);
  auto note = [&mixer](vpc::Time t, bool on) {
    // Channel 0, the carrier alone at full level, quick attack and release.
    for (const auto& [reg, value] : {std::pair{0x20, 0x01}, {0x23, 0x01}, {0x40, 0x3F}, {0x43, 0x00}, {0x60, 0xF0},
                                    {0x63, 0xF0}, {0x80, 0x0F}, {0x83, 0x0F}, {0xA0, 0x98}}) {
      mixer.opl_write(t, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
    }
    mixer.opl_write(t, 0xB0, on ? 0x31 : 0x11);
  };
  auto loudest = [](const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int m = 0;
    for (std::size_t i = 2 * from; i < std::min(s.size(), 2 * to); ++i) m = std::max(m, std::abs(int{s[i]}));
    return m;
  };
  std::vector<std::int16_t> s;
  note(0, true);
  note(100 * ms, false);
  mixer.rest(900 * ms);  // within a second of the key-off: it goes on
  EXPECT_FALSE(mixer.resting());
  mixer.render_until(1500 * ms, s);
  EXPECT_GT(loudest(s, 0, static_cast<std::size_t>(100 * kPerMs)), 300);
  EXPECT_LT(loudest(s, static_cast<std::size_t>(1000 * kPerMs), s.size()), 33);  // below -60 dB, released
  mixer.rest(1500 * ms);
  EXPECT_TRUE(mixer.resting());
  mixer.render_until(4000 * ms, s);
  EXPECT_EQ(s.size(), static_cast<std::size_t>(2 * std::llround(1500 * kPerMs)));  // nothing while at rest
  note(4000 * ms, true);
  EXPECT_FALSE(mixer.resting());
  const std::size_t before = s.size() / 2;
  mixer.render_until(4100 * ms, s);
  EXPECT_NEAR(double(s.size() / 2 - before), 100 * kPerMs, 1);  // from the write's time on
  EXPECT_GT(loudest(s, before, before + static_cast<std::size_t>(5 * kPerMs)), 300);

  vpc::SoundMixer speaker(vpc::OplKind::none);
  speaker.speaker(0, true, 1356, 0);
  speaker.rest(1500 * ms);
  EXPECT_FALSE(speaker.resting());
}

// The speaker's tone after a rest is the one a mixer that never rested
// plays, sample for sample (the rest kept its place in time).
TEST(SoundRest, TheSpeakerAfterARestPlaysAsWithout) {
  constexpr vpc::Time ms = vpc::kMillisecond;
  std::vector<std::int16_t> rested, kept;
  for (const bool rest : {true, false}) {
    vpc::SoundMixer mixer(vpc::OplKind::none);
    std::vector<std::int16_t>& s = rest ? rested : kept;
    mixer.speaker(100 * ms, true, 1356, 100 * ms);
    mixer.speaker(200 * ms, false, 1356, 100 * ms);
    mixer.render_until(1500 * ms, s);
    if (rest) mixer.rest(1500 * ms);
    mixer.render_until(3000 * ms, s);
    const vpc::Time on = 3000 * ms + 7 * vpc::kMicrosecond;  // within a sample
    mixer.speaker(on, true, 1356, on);
    mixer.speaker(3100 * ms, false, 1356, on);
    mixer.render_until(3500 * ms, s);
  }
  const std::size_t gap = kept.size() - rested.size();
  ASSERT_NEAR(double(gap / 2), 1500 * vpc::SoundMixer::kRate / 1000.0, 1);
  const std::size_t after = rested.size() - static_cast<std::size_t>(2 * 500 * vpc::SoundMixer::kRate / 1000);
  for (std::size_t i = after; i < rested.size(); ++i) {
    ASSERT_NEAR(rested[i], kept[i + gap], 1) << "sample " << i / 2;
  }
  for (std::size_t i = 0; i < after; ++i) ASSERT_EQ(rested[i], kept[i]) << "sample " << i / 2;
}

}  // namespace

namespace {

std::vector<std::int16_t> wav_body(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::int16_t> s(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
  if (!s.empty()) std::memcpy(s.data(), bytes.data() + 44, s.size() * 2);
  return s;
}

// A run's WAV ends at silence whatever was playing: its last 10 ms fall
// along a raised cosine to 0, and nothing before them changes, however the
// sound came in pieces.
TEST(WavEnd, TheLast10MsFadeToSilenceAndNothingBefore) {
  ScopedWorkDir dir;
  const std::string path = (dir.path() / "end.wav").string();
  constexpr int kRate = 48000;
  const std::size_t frames = kRate / 5;
  {
    vpc::WavOutput wav(path, kRate, nullptr);
    std::vector<std::int16_t> piece;
    for (std::size_t i = 0; i < frames; ++i) {
      piece.push_back(20000);
      piece.push_back(-20000);
      if (piece.size() == 2 * (i % 7 == 0 ? 100 : 331) || i + 1 == frames) {
        wav.play(piece);
        piece.clear();
      }
    }
    wav.finish();
  }
  const std::vector<std::int16_t> s = wav_body(path);
  ASSERT_EQ(s.size(), 2 * frames);
  const std::size_t fade = kRate / 100;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::size_t into = i + fade >= frames ? i + fade - frames + 1 : 0;  // 1..fade in the fade
    const double gain = into ? 0.5 * (1 + std::cos(std::numbers::pi * double(into) / fade)) : 1;
    ASSERT_NEAR(s[2 * i], 20000 * gain, 0.5) << i;
    ASSERT_NEAR(s[2 * i + 1], -20000 * gain, 0.5) << i;
  }
  EXPECT_EQ(s.end()[-1], 0);
}

// The intro's WAV ended by the time limit in the middle of its music.
TEST(WavEnd, TheIntroStoppedInItsMusicEndsWithoutAClick) {
  ScopedWorkDir dir;
  const std::string path = (dir.path() / "intro.wav").string();
  const std::string cmd = std::string(QZ_INTRO_BIN) + " --video=headless --data=" QZ_DEMO_DATA
                          " --time-limit=4 --audio=wav:" + path + " QZ >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::vector<std::int16_t> s = wav_body(path);
  ASSERT_GT(s.size(), 48000u * 2 * 3);
  const auto peak = [&](double from_ms, double to_ms) {  // before the end
    int p = 0;
    for (std::size_t i = s.size() - std::size_t(from_ms * 96); i < s.size() - std::size_t(to_ms * 96); ++i) {
      p = std::max(p, std::abs(int(s[i])));
    }
    return p;
  };
  EXPECT_GT(peak(40, 10), 300);  // music up to the fade
  EXPECT_LT(peak(0.5, 0), 40);   // and within half a millisecond of the end, under -58 dBFS
  EXPECT_EQ(s.end()[-1], 0);
}

}  // namespace

namespace {

// THD+N of a tone after the resampler: the best-fitting sine at its
// frequency taken out (least squares, on the steady part), what is left
// over against the sine, in dB.
double thd_n_db(const std::vector<float>& out, double hz, int rate) {
  const std::size_t from = static_cast<std::size_t>(rate) / 4, n = out.size() / 2 - 2 * from;
  double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 2 * std::numbers::pi * hz * double(i) / rate, s = std::sin(w), c = std::cos(w);
    const double y = out[2 * (from + i)];
    ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c;
  }
  const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  double rest = 0, sine = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 2 * std::numbers::pi * hz * double(i) / rate;
    const double fit = a * std::sin(w) + b * std::cos(w);
    rest += (out[2 * (from + i)] - fit) * (out[2 * (from + i)] - fit);
    sine += fit * fit;
  }
  return 10 * std::log10(rest / sine);
}

// A sine sweep at -6 dBFS in third-octave steps from 20 Hz to 20 kHz (or
// to 90 % of a lower output's Nyquist frequency), from the chip's rate to
// other rates in the mixer's blocks (one a refresh): every tone comes
// through at its level with its distortion and noise under -95 dB, below a
// 16-bit file's own floor. 48000 and 44100 Hz have a row of the filter for
// every position between two input frames; 96000 and 44101 Hz blend rows.
TEST(Resampler, ASineSweepComesThroughWithTHDPlusNoiseUnderMinus95dB) {
  constexpr int kIn = vpc::SoundMixer::kRate;
  for (int rate : {48000, 44100, 22050, 96000, 44101}) {
    for (double hz = 20; hz < std::min(20001.0, 0.45 * rate); hz *= std::pow(2.0, 1.0 / 3)) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, a tone of " << hz << " Hz");
      std::vector<float> in(2 * kIn * 3 / 2);
      for (std::size_t i = 0; i < in.size() / 2; ++i) {
        in[2 * i] = in[2 * i + 1] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * double(i) / kIn));
      }
      vpc::Resampler r(kIn, rate);
      std::vector<float> out;
      for (std::size_t at = 0; at < in.size() / 2; at += kIn / 70) {
        r.process(in.data() + 2 * at, std::min<std::size_t>(kIn / 70, in.size() / 2 - at), out);
      }
      r.flush(out);
      ASSERT_NEAR(double(out.size()), double(in.size()) * rate / kIn, 2);
      EXPECT_LT(thd_n_db(out, hz, rate), -95);
      double peak = 0;
      for (std::size_t i = rate / 4; i < out.size() / 2 - rate / 4; ++i) peak = std::max(peak, double(std::abs(out[2 * i])));
      EXPECT_NEAR(20 * std::log10(peak / 0.5), 0, 0.1);  // flat to 20 kHz
    }
  }
}

// A click over faint noise stays where it was in time (the filter's delay
// is taken out), in each channel, whatever blocks the input comes in: the same frames
// from one block as from blocks of 1 to 700 frames, and from four lanes at
// a time as from eight.
TEST(Resampler, AClickComesOutAtItsTimeAndBlocksDoNotChangeTheOutput) {
  constexpr int kIn = vpc::SoundMixer::kRate;
  for (int rate : {48000, 96000, 8000}) {
    SCOPED_TRACE(rate);
    std::vector<float> in(2 * 9000);
    std::uint32_t noise = 1;
    for (float& s : in) s = float((noise = noise * 1103515245u + 12345u) >> 16) / 65536.0f * 0.02f - 0.01f;
    in[2 * 4000] = 1;       // left, at frame 4000
    in[2 * 6000 + 1] = 1;   // right, at frame 6000
    const auto loudest = [](const std::vector<float>& out, int channel) {
      std::size_t at = 0;
      for (std::size_t i = 0; i < out.size() / 2; ++i) {
        if (std::abs(out[2 * i + channel]) > std::abs(out[2 * at + channel])) at = i;
      }
      return double(at);
    };
    vpc::Resampler whole(kIn, rate);
    std::vector<float> one;
    whole.process(in.data(), in.size() / 2, one);
    whole.flush(one);
    EXPECT_NEAR(loudest(one, 0), 4000.0 * rate / kIn, 0.6);
    EXPECT_NEAR(loudest(one, 1), 6000.0 * rate / kIn, 0.6);

    vpc::Resampler pieces(kIn, rate);
    std::vector<float> many;
    for (std::size_t at = 0, n = 1; at < in.size() / 2; at += n, n = n * 7 % 701 + 1) {
      pieces.process(in.data() + 2 * at, std::min(n, in.size() / 2 - at), many);
    }
    pieces.flush(many);
    EXPECT_EQ(many, one);

    vpc::Resampler plain(kIn, rate, true);
    std::vector<float> four;
    plain.process(in.data(), in.size() / 2, four);
    plain.flush(four);
    EXPECT_EQ(four, one);
  }
}

}  // namespace

namespace {

// Counts the hand-overs a sink gets and keeps what they bring.
class GatherSink : public vpc::Sink {
 public:
  explicit GatherSink(vpc::Time interval) : interval_(interval) {}
  void sound(const std::vector<std::int16_t>& s, int, vpc::Time) override {
    ++handed;
    samples.insert(samples.end(), s.begin(), s.end());
  }
  vpc::Time sound_interval() const override { return interval_; }
  int handed = 0;
  std::vector<std::int16_t> samples;

 private:
  vpc::Time interval_;
};

// The register writes of the kit's loudest song (13), 4 s of it.
struct TimedWrite {
  vpc::Time t;
  std::uint8_t reg, value;
};
std::vector<TimedWrite> song_writes() {
  struct Listen : vpc::SystemHost {
    void opl_written(vpc::Time t, std::uint8_t reg, std::uint8_t value) override { writes.push_back({t, reg, value}); }
    std::vector<TimedWrite> writes;
  } host;
  vpc::Machine machine(vpc::ClockMode::virtual_time);
  vpc::ProgramRun run(machine, &host);
  music_running = 0;
  music_volume = 100;
  music_enabled = 1;
  music_init();
  BlockPtr song = pack_load_entry(QZ_DEMO_DATA "/QZ.MUS", 13);
  EXPECT_TRUE(song && start_song(std::move(song), 0));
  while (machine.now() < 4 * vpc::kSecond) cpu_idle();
  stop_song();
  music_off();
  return std::move(host.writes);
}

// Ken's emulator gives other samples when asked in other blocks: a file
// that takes its sound in blocks of 1/8 s hears exactly what a device fed at
// every refresh hears, in 9-refresh hand-overs (the first refresh at or
// past 125 ms) instead of one a refresh. Both play the same writes through
// the card's ports, from a machine just switched on.
TEST(SoundHandover, AFileTakesBlocksADeviceEveryRefreshAndBothHearTheSame) {
  const std::vector<TimedWrite> writes = song_writes();
  ASSERT_GT(writes.size(), 100u);
  struct Run {
    int handed;
    std::vector<std::int16_t> samples;
  };
  const auto play = [&writes](bool device) {
    vpc::Machine machine(vpc::ClockMode::virtual_time);
    Collect out;
    GatherSink file(vpc::kSecond / 8);
    machine.install_sound(std::make_unique<vpc::SoundMixer>(vpc::OplKind::ken, out.rate()));
    vpc::OutputHost host(nullptr, device ? &out : nullptr);
    host.add_sink(&file);
    vpc::ProgramRun run(machine, &host);
    for (const TimedWrite& w : writes) {
      while (machine.now() < w.t) cpu_idle();
      machine.out(0x388, w.reg);
      machine.out(0x389, w.value);
    }
    while (machine.now() < 4 * vpc::kSecond) cpu_idle();
    machine.finish_audio();
    return Run{file.handed, std::move(file.samples)};
  };
  const Run device = play(true), file = play(false);
  const double refresh_s = 800.0 * 449 / 25175000;
  EXPECT_NEAR(device.handed, 4 / refresh_s, 3);
  EXPECT_NEAR(file.handed, 4 / (9 * refresh_s), 2);
  ASSERT_GT(file.samples.size(), 4u * 48000);
  EXPECT_TRUE(file.samples == device.samples);
}

}  // namespace
