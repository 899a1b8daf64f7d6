// The sound path's cost: each AdPlug emulator alone on a register stream,
// and the whole path (sequencer, timers, devices, mixer) on the same song.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "engine/sound/music.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/mixer.h"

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
  std::size_t frames = 0;
};

struct Write {
  vpc::Time at;
  std::uint8_t reg, value;
};

// Plays the song on the virtual clock; with `record`, notes each register
// write as the card sees it.
void play_song_for(vpc::OplKind kind, std::vector<Write>* record) {
  vpc::Machine machine;
  vpc::Machine::set_current(&machine);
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
  machine.sound = std::make_unique<vpc::SoundMixer>(kind);
  machine.audio = &out;
  music_running = 0;
  music_init();
  start_song(std::make_unique<Block>(test_song()), 1);
  while (machine.now() < static_cast<vpc::Time>(kSeconds * vpc::kSecond)) cpu_idle();
  stop_song();
  music_off();
  machine.pump_audio();
  vpc::Machine::set_current(nullptr);
}

const std::vector<Write>& register_stream() {
  static const std::vector<Write> stream = [] {
    std::vector<Write> w;
    play_song_for(vpc::OplKind::none, &w);
    return w;
  }();
  return stream;
}

void BM_BareEmulator(benchmark::State& state) {
  const auto kind = static_cast<vpc::OplKind>(state.range(0));
  const auto& stream = register_stream();
  const auto frame_at = [](vpc::Time t) {
    return static_cast<std::int64_t>(static_cast<__int128>(t) * vpc::SoundMixer::kRate / vpc::kSecond);
  };
  std::vector<std::int16_t> out(static_cast<std::size_t>(2 * (frame_at(kSeconds * vpc::kSecond) + 1)));
  for (auto _ : state) {
    auto opl = vpc::make_opl_emulator(kind, vpc::SoundMixer::kRate);
    const std::int64_t end = frame_at(static_cast<vpc::Time>(kSeconds * vpc::kSecond));
    std::int64_t done = 0;
    for (const Write& w : stream) {
      const std::int64_t to = std::min(frame_at(w.at), end);
      opl->render(out.data() + 2 * done, static_cast<int>(to - done));
      done = std::max(done, to);
      opl->write(w.reg, w.value);
    }
    opl->render(out.data() + 2 * done, static_cast<int>(end - done));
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

}  // namespace
