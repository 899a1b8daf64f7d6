// The sound path's cost: each AdPlug emulator alone on a register stream,
// and the whole path (sequencer, timers, devices, mixer) on the same song;
// the mixer's filters and resampler as a ratio to bare Nuked, and the
// resamplers we could use, side by side on cost and quality; and how late
// the window's sound comes.
#include <benchmark/benchmark.h>
#include <soxr.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "bench/resampler_delay.h"
#include "host/session/output_host.h"
#include "engine/sound/music.h"
#include "host/util/port_clock.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program_run.h"
#include "host/audio/audio_output.h"
#if __has_include("host/audio/sdl_audio_output.h")
#include "host/audio/sdl_audio_output.h"  // the device module's, linked in
#endif
#include "pc/sound/mixer.h"
#include "pc/sound/resampler.h"

namespace {

constexpr double kSeconds = 60;

// A song to play: freedoom's first map music when installed, else a
// generated one (chords on six channels, a note every eighth).
std::vector<std::uint8_t> test_song() {
  std::ifstream in("/usr/share/games/doom/freedoom1.wad", std::ios::binary);
  if (in) {
    const std::vector<std::uint8_t> wad((std::istreambuf_iterator<char>(in)), {});
    auto le32 = [&wad](std::size_t at) {
      return static_cast<std::uint32_t>(wad[at] | (wad[at + 1] << 8) | (wad[at + 2] << 16) | (wad[at + 3] << 24));
    };
    const std::uint32_t lumps = le32(4), dir = le32(8);
    for (std::uint32_t i = 0; i < lumps; ++i) {
      if (std::string(reinterpret_cast<const char*>(&wad[dir + 16 * i + 8]), 6) == "D_E1M1") {
        const std::uint32_t pos = le32(dir + 16 * i), size = le32(dir + 16 * i + 4);
        return {wad.begin() + pos, wad.begin() + pos + size};
      }
    }
  }
  std::vector<std::uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  for (int step = 0; step < 2000; ++step) {
    for (int c = 0; c < 6; ++c) {
      track.insert(track.end(), {0x00, std::uint8_t(0x90 | c), std::uint8_t(48 + c * 4 + step % 12), 100});
    }
    track.insert(track.end(), {0x30, 0x80, 48, 0});
    for (int c = 0; c < 6; ++c) track.insert(track.end(), {0x00, std::uint8_t(0x80 | c), 0, 0});
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  const auto n = static_cast<std::uint32_t>(track.size());
  smf.insert(smf.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
  smf.insert(smf.end(), track.begin(), track.end());
  return smf;
}

class Discard : public vpc::AudioOutput {
 public:
  void play(const std::vector<std::int16_t>& s) override { frames += s.size() / 2; }
  std::string where() const override { return "nowhere"; }
  int rate() const override { return 48000; }
  std::size_t frames = 0;
};

struct Write {
  vpc::Time at;
  std::uint8_t reg, value;
};

// Plays the song on the virtual clock; with `record`, notes each register
// write as the card sees it.
void play_song_for(vpc::OplKind kind, std::vector<Write>* record, double seconds = kSeconds) {
  vpc::Machine machine;
  struct Tap : vpc::PortDevice {
    vpc::Machine& m;
    std::vector<Write>* out;
    std::uint8_t reg = 0;
    Tap(vpc::Machine& mm, std::vector<Write>* o) : m(mm), out(o) { m.map_ports(0x388, 0x389, this); }
    std::uint8_t port_read(std::uint16_t p) override { return m.opl_card.port_read(p); }
    void port_write(std::uint16_t p, std::uint8_t v) override {
      if (p == 0x388) reg = v;
      if (p == 0x389) out->push_back({m.now(), reg, v});
      m.opl_card.port_write(p, v);
    }
  };
  std::unique_ptr<Tap> tap;
  if (record) tap = std::make_unique<Tap>(machine, record);
  Discard out;
  machine.install_sound(std::make_unique<vpc::SoundMixer>(kind, out.rate()));
  vpc::OutputHost audio_host(nullptr, &out);
  vpc::ProgramRun run(machine, &audio_host);
  music_running = 0;
  music_init();
  start_song(std::make_unique<Block>(test_song()), 1);
  while (machine.now() < static_cast<vpc::Time>(seconds * vpc::kSecond)) cpu_idle();
  stop_song();
  music_off();
  machine.finish_audio();
}

const std::vector<Write>& register_stream() {
  static const std::vector<Write> stream = [] {
    std::vector<Write> w;
    play_song_for(vpc::OplKind::none, &w);
    return w;
  }();
  return stream;
}

std::int64_t frame_at(vpc::Time t) {
  return static_cast<std::int64_t>(static_cast<__int128>(t) * vpc::SoundMixer::kRate / vpc::kSecond);
}

// The emulator alone on the stream's first `seconds`, into `out`.
void render_bare(vpc::OplKind kind, double seconds, std::vector<std::int16_t>& out) {
  const std::int64_t end = frame_at(static_cast<vpc::Time>(seconds * vpc::kSecond));
  out.resize(static_cast<std::size_t>(2 * end));
  auto opl = vpc::make_opl_emulator(kind, vpc::SoundMixer::kRate);
  std::int64_t done = 0;
  for (const Write& w : register_stream()) {
    const std::int64_t to = std::min(frame_at(w.at), end);
    opl->render(out.data() + 2 * done, static_cast<int>(to - done));
    done = std::max(done, to);
    opl->write(w.reg, w.value);
  }
  opl->render(out.data() + 2 * done, static_cast<int>(end - done));
}

void BM_BareEmulator(benchmark::State& state) {
  const auto kind = static_cast<vpc::OplKind>(state.range(0));
  register_stream();
  std::vector<std::int16_t> out;
  for (auto _ : state) {
    render_bare(kind, kSeconds, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(vpc::opl_kind_name(kind));
  state.counters["realtime_factor"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareEmulator)
    ->Arg(static_cast<int>(vpc::OplKind::nuked))
    ->Arg(static_cast<int>(vpc::OplKind::mame))
    ->Arg(static_cast<int>(vpc::OplKind::woody))
    ->Arg(static_cast<int>(vpc::OplKind::ken))
    ->Unit(benchmark::kMillisecond);

void BM_WholeAudioPath(benchmark::State& state) {
  for (auto _ : state) play_song_for(vpc::OplKind::nuked, nullptr);
  state.counters["realtime_factor"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeAudioPath)->Unit(benchmark::kMillisecond);

// --- Ratios to bare Nuked, each leg timed in the same iteration, in turn,
// on the thread's own CPU clock (what other processes take does not count).

constexpr double kRatioSeconds = 5;

double thread_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double time_of(const std::function<void()>& leg) {
  const double t0 = thread_seconds();
  leg();
  return thread_seconds() - t0;
}

// The mixer on the stream, handed over once a refresh (70 Hz) as the
// machine does. Without a chip it is what the mixer adds to the emulator:
// gain, speaker, DC blocker, resampler and the conversion to 16 bits.
void mixer_on_stream(vpc::OplKind kind, int rate, double seconds) {
  vpc::SoundMixer mixer(kind, rate);
  std::vector<std::int16_t> out;
  const vpc::Time end = static_cast<vpc::Time>(seconds * vpc::kSecond);
  constexpr vpc::Time kRefresh = vpc::kSecond / 70;
  vpc::Time next = kRefresh;
  for (const Write& w : register_stream()) {
    if (w.at >= end) break;
    for (; next <= w.at; next += kRefresh) {
      mixer.render_until(next, out);
      out.clear();
    }
    mixer.opl_write(w.at, w.reg, w.value);
  }
  mixer.render_until(end, out);
  mixer.finish(out);
  benchmark::DoNotOptimize(out.data());
}

// Per iteration, each leg on the same stretch of the stream, in an order
// that turns: bare Nuked; the mixer without a chip at 48000 Hz (what the
// filters and the resampler cost); the mixer with Nuked at the chip's rate
// and at 48000 Hz; the whole path (song, sequencer, timers, devices, mixer
// at 48000 Hz). Each counter is a leg's median time over bare Nuked's.
void BM_AudioPathOverBareNuked(benchmark::State& state) {
  register_stream();
  std::vector<std::int16_t> bare_out;
  const std::vector<std::function<void()>> legs = {
      [&] { render_bare(vpc::OplKind::nuked, kRatioSeconds, bare_out); },
      [] { mixer_on_stream(vpc::OplKind::none, 48000, kRatioSeconds); },
      [] { mixer_on_stream(vpc::OplKind::nuked, vpc::SoundMixer::kRate, kRatioSeconds); },
      [] { mixer_on_stream(vpc::OplKind::nuked, 48000, kRatioSeconds); },
      [] { play_song_for(vpc::OplKind::nuked, nullptr, kRatioSeconds); },
  };
  std::vector<std::vector<double>> ratios(legs.size());
  std::size_t turn = 0;
  for (auto _ : state) {
    std::vector<double> t(legs.size());
    for (std::size_t i = 0; i < legs.size(); ++i) {
      const std::size_t leg = (turn + i) % legs.size();
      t[leg] = time_of(legs[leg]);
    }
    ++turn;
    for (std::size_t i = 1; i < legs.size(); ++i) ratios[i].push_back(t[i] / t[0]);
    state.SetIterationTime(std::accumulate(t.begin(), t.end(), 0.0));
  }
  const char* names[] = {"", "filters_48k", "mixer_native", "mixer_48k", "whole_path"};
  for (std::size_t i = 1; i < legs.size(); ++i) {
    std::sort(ratios[i].begin(), ratios[i].end());
    state.counters[names[i]] = ratios[i][ratios[i].size() / 2];
  }
}
BENCHMARK(BM_AudioPathOverBareNuked)->UseManualTime()->Iterations(9)->Repetitions(5)->Unit(benchmark::kMillisecond);

// --- The resamplers: the mixer's own, soxr and speexdsp at their quality
// settings, from the chip's rate to 48000 Hz.

struct Candidate {
  const char* name;
  int soxr_recipe;    // -1: speex, -2: the mixer's own
  int speex_quality;
  double passband_end = 0;  // soxr's, of the Nyquist frequency (0: the recipe's own)
};
const Candidate kCandidates[] = {
    {"own", -2, 0},
    {"soxr MQ", SOXR_MQ, 0},
    {"soxr HQ", SOXR_HQ, 0},
    {"soxr VHQ", SOXR_VHQ, 0},
    {"speex 4", -1, 4},
    {"speex 7", -1, 7},
    {"speex 10", -1, 10},
    {"soxr LQ", SOXR_LQ, 0},
    {"soxr 16-bit", SOXR_16_BITQ, 0},
    {"soxr MQ intermediate phase", SOXR_MQ | SOXR_INTERMEDIATE_PHASE, 0},
    {"soxr HQ intermediate phase", SOXR_HQ | SOXR_INTERMEDIATE_PHASE, 0},
    // A passband only to 20 kHz: a shorter filter, no cheaper (the cost is
    // in the DFT stage, not the filter's length).
    {"soxr 16-bit to 20 kHz", SOXR_16_BITQ, 0, 20000.0 / 24000},
    {"soxr HQ to 20 kHz", SOXR_HQ, 0, 20000.0 / 24000},
};
constexpr int kOutRate = 48000;

// A candidate made ready: takes one block of interleaved stereo and
// appends what it gives.
using ReadyResampler = std::function<void(const float* in, std::size_t frames, std::vector<float>& out)>;

ReadyResampler make_candidate(const Candidate& c) {
  if (c.soxr_recipe == -2) {
    auto r = std::make_shared<vpc::Resampler>(vpc::SoundMixer::kRate, kOutRate);
    return [r](const float* in, std::size_t n, std::vector<float>& out) { r->process(in, n, out); };
  }
  if (c.soxr_recipe >= 0) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t q = soxr_quality_spec(static_cast<unsigned long>(c.soxr_recipe), 0);
    if (c.passband_end > 0) q.passband_end = c.passband_end;
    const soxr_runtime_spec_t rt = soxr_runtime_spec(1);
    std::shared_ptr<soxr> s(soxr_create(vpc::SoundMixer::kRate, kOutRate, 2, nullptr, &io, &q, &rt), soxr_delete);
    return [s, buf = std::vector<float>()](const float* in, std::size_t n, std::vector<float>& out) mutable {
      buf.resize(2 * n * 2 + 128);
      std::size_t used = 0, made = 0;
      soxr_process(s.get(), in, n, &used, buf.data(), buf.size() / 2, &made);
      out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(2 * made));
    };
  }
  int error = 0;
  std::shared_ptr<SpeexResamplerState> s(
      speex_resampler_init(2, vpc::SoundMixer::kRate, kOutRate, c.speex_quality, &error), speex_resampler_destroy);
  return [s, buf = std::vector<float>()](const float* in, std::size_t n, std::vector<float>& out) mutable {
    buf.resize(2 * n * 2 + 128);
    auto frames = static_cast<spx_uint32_t>(n), made = static_cast<spx_uint32_t>(buf.size() / 2);
    speex_resampler_process_interleaved_float(s.get(), in, &frames, buf.data(), &made);
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(2 * made));
  };
}

// Resamples interleaved stereo in blocks of one refresh, as the mixer does.
std::vector<float> resample(const ReadyResampler& block, const std::vector<float>& in) {
  constexpr std::size_t kBlock = vpc::SoundMixer::kRate / 70;
  std::vector<float> out;
  for (std::size_t at = 0; at < in.size() / 2; at += kBlock) block(in.data() + 2 * at, std::min(kBlock, in.size() / 2 - at), out);
  return out;
}

std::vector<float> resample(const Candidate& c, const std::vector<float>& in) { return resample(make_candidate(c), in); }

std::vector<float> tone(double hz, double seconds) {
  std::vector<float> s(static_cast<std::size_t>(2 * seconds * vpc::SoundMixer::kRate));
  for (std::size_t i = 0; i < s.size() / 2; ++i) {
    s[2 * i] = s[2 * i + 1] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * double(i) / vpc::SoundMixer::kRate));
  }
  return s;
}

// The left channel from 0.25 s on, over whole periods of `hz` at the output
// rate: the power of the best-fitting sine at hz (dB of the input's), and
// of what is left over (dB under the sine).
std::pair<double, double> fit_sine(const std::vector<float>& out, double hz) {
  const std::size_t from = kOutRate / 4, period = static_cast<std::size_t>(std::lround(kOutRate / std::gcd(kOutRate, static_cast<int>(hz))));
  const std::size_t n = (out.size() / 2 - 2 * from) / period * period;
  double a = 0, b = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 2 * std::numbers::pi * hz * double(i) / kOutRate;
    a += out[2 * (from + i)] * std::cos(w);
    b += out[2 * (from + i)] * std::sin(w);
  }
  a *= 2.0 / double(n);
  b *= 2.0 / double(n);
  double rest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 2 * std::numbers::pi * hz * double(i) / kOutRate;
    const double r = out[2 * (from + i)] - a * std::cos(w) - b * std::sin(w);
    rest += r * r;
  }
  const double sine = (a * a + b * b) / 2;
  return {10 * std::log10(sine / 0.125), 10 * std::log10(rest / double(n) / sine)};
}

double rms_db_over(const std::vector<float>& out, const std::vector<float>& in) {
  auto power = [](const std::vector<float>& s, std::size_t from) {
    double p = 0;
    for (std::size_t i = 2 * from; i < s.size(); ++i) p += double(s[i]) * s[i];
    return p / double(s.size() - 2 * from);
  };
  return 10 * std::log10(power(out, kOutRate / 4) / power(in, vpc::SoundMixer::kRate / 4) + 1e-30);
}

// Cost per iteration: bare Nuked on the stream and the candidate on what
// Nuked made, in turn; cost_over_nuked is the second over the first (the
// candidate made before, as a run makes it once).
// Quality: thd_n (dB under a 1 kHz tone), at_20k (gain of a 20 kHz tone,
// dB), alias (a 24.4 kHz tone, above 48000 Hz's Nyquist frequency, dB).
void BM_ResamplerCandidates(benchmark::State& state) {
  const Candidate& c = kCandidates[state.range(0)];
  register_stream();
  std::vector<std::int16_t> chip;
  render_bare(vpc::OplKind::nuked, kRatioSeconds, chip);
  std::vector<float> in(chip.size());
  for (std::size_t i = 0; i < chip.size(); ++i) in[i] = chip[i] / 32768.0f;
  double ratio = 0;
  bool nuked_first = true;
  for (auto _ : state) {
    const auto nuked = [&] { render_bare(vpc::OplKind::nuked, kRatioSeconds, chip); };
    const ReadyResampler ready = make_candidate(c);  // made outside the time: once a run
    const auto resampler = [&] { benchmark::DoNotOptimize(resample(ready, in).data()); };
    double tn, tr;
    if (nuked_first) {
      tn = time_of(nuked);
      tr = time_of(resampler);
    } else {
      tr = time_of(resampler);
      tn = time_of(nuked);
    }
    nuked_first = !nuked_first;
    ratio += tr / tn;
    state.SetIterationTime(tr);
  }
  state.SetLabel(c.name);
  state.counters["cost_over_nuked"] = ratio / static_cast<double>(state.iterations());
  state.counters["thd_n"] = fit_sine(resample(c, tone(1000, 2)), 1000).second;
  // A sine sweep at -6 dBFS in third-octave steps, 20 Hz to 20 kHz: the
  // worst THD+N of its tones (dB under the tone).
  double worst = -400;
  for (double hz : {20., 25., 32., 40., 50., 63., 80., 100., 125., 160., 200., 250., 315., 400., 500., 630., 800.,
                    1000., 1250., 1600., 2000., 2500., 3150., 4000., 5000., 6300., 8000., 10000., 12500., 16000.,
                    18000., 20000.}) {
    worst = std::max(worst, fit_sine(resample(c, tone(hz, 1.5)), hz).second);
  }
  state.counters["sweep_thd_n"] = worst;
  state.counters["at_20k"] = fit_sine(resample(c, tone(20000, 2)), 20000).first;
  const std::vector<float> high = tone(24400, 2);
  state.counters["alias"] = rms_db_over(resample(c, high), high);
}
BENCHMARK(BM_ResamplerCandidates)->DenseRange(0, std::size(kCandidates) - 1)->UseManualTime()->Iterations(4)->Repetitions(5)->Unit(benchmark::kMillisecond);

// --- The window's sound latency: from a note's key-on write to the moment
// the sound device takes the note's first sample from SDL's queue. The
// machine runs on the real clock as in the window; a second thread watches
// how far the device has played. Uses SDL's dummy driver unless
// SDL_AUDIODRIVER names another.

// Where a moment of machine time lands in the output: the chip's frame,
// at the output rate, behind the resampler's delay (measured on a click).
double output_position(vpc::Time t, int rate) {
  static const double delay = resampler_delay(rate);
  return double(frame_at(t)) * rate / vpc::SoundMixer::kRate + delay;
}

// Argument: cores kept busy beside it (a build, say). dry_moments counts
// the watch's looks (one each 0.1 ms) that found SDL's queue empty while
// the song played, drops the times the output threw sound away for being
// too far ahead. SDL_AUDIODRIVER=pulseaudio with a null sink measures a
// real mixer's clock; the dummy driver's sleeps are not one.
void BM_WindowSoundLatency(benchmark::State& state) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<double> latencies_ms;
  long dry = 0, drops = 0;
  std::atomic<bool> busy = true;
  std::vector<std::thread> load;
  for (int i = 0; i < state.range(0); ++i) {
    load.emplace_back([&busy] {
      volatile std::uint64_t x = 0;
      while (busy.load(std::memory_order_relaxed)) x = x + 1;
    });
  }
  for (auto _ : state) {
    std::string error;
    auto device = std::make_unique<vpc::SdlAudioOutput>(48000, nullptr, [&error](const std::string& e) { error = e; });
    if (device->open_for_sound() == 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    vpc::Machine machine(vpc::ClockMode::real);
    struct KeyOns : vpc::PortDevice {
      vpc::Machine& m;
      std::uint8_t reg = 0, b0[9] = {};
      std::vector<std::pair<vpc::Time, vpc::Time>> at;  // (machine time, host time)
      explicit KeyOns(vpc::Machine& mm) : m(mm) { m.map_ports(0x388, 0x389, this); }
      std::uint8_t port_read(std::uint16_t p) override { return m.opl_card.port_read(p); }
      void port_write(std::uint16_t p, std::uint8_t v) override {
        if (p == 0x388) reg = v;
        if (p == 0x389 && reg >= 0xB0 && reg <= 0xB8) {
          if ((v & 0x20) && !(b0[reg - 0xB0] & 0x20)) at.emplace_back(m.now(), vpc::host_now());
          b0[reg - 0xB0] = v;
        }
        m.opl_card.port_write(p, v);
      }
    } key_ons(machine);
    std::vector<std::pair<vpc::Time, std::uint64_t>> played;  // (host time, frames played)
    std::atomic<bool> stop = false, playing = false;
    std::thread watch([&] {
      while (!stop) {
        played.emplace_back(vpc::host_now(), device->frames_played());
        if (playing && device->frames_queued() == 0) ++dry;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    machine.install_sound(std::make_unique<vpc::SoundMixer>(vpc::OplKind::nuked, device->rate()));
    vpc::OutputHost audio_host(nullptr, device.get());
    vpc::ProgramRun run(machine, &audio_host);
    music_running = 0;
    music_init();
    start_song(std::make_unique<Block>(test_song()), 1);
    while (machine.now() < 3 * vpc::kSecond) {
      cpu_idle();
      if (!playing && device->frames_queued() > 0) playing = true;
    }
    playing = false;
    stop_song();
    music_off();
    machine.pump_audio();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    watch.join();
    drops += static_cast<long>(device->drops());
    for (const auto& [t, host] : key_ons.at) {
      const double first = output_position(t, device->rate());
      const auto it = std::find_if(played.begin(), played.end(), [&](const auto& p) { return double(p.second) > first; });
      if (it != played.end()) latencies_ms.push_back(double(it->first - host) / vpc::kMillisecond);
    }
    machine.map_ports(0x388, 0x389, &machine.opl_card);
  }
  busy = false;
  for (std::thread& t : load) t.join();
  state.counters["dry_moments"] = static_cast<double>(dry);
  state.counters["drops"] = static_cast<double>(drops);
  std::sort(latencies_ms.begin(), latencies_ms.end());
  if (latencies_ms.empty()) return;
  state.counters["notes"] = static_cast<double>(latencies_ms.size());
  state.counters["median_ms"] = latencies_ms[latencies_ms.size() / 2];
  state.counters["p95_ms"] = latencies_ms[latencies_ms.size() * 95 / 100];
  state.counters["max_ms"] = latencies_ms.back();
  state.counters["min_ms"] = latencies_ms.front();
}
BENCHMARK(BM_WindowSoundLatency)->Arg(0)->Arg(4)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
