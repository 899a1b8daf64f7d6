// The sequencer on hand-made songs, the speaker effects, and songs that
// we did not write.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/sound/music.h"
#include "engine/sound/opl.h"
#include "engine/sound/speaker_effects.h"
#include "engine/sound/timer.h"
#include "pc/pc.h"
#include "tests/sound_support.h"
#include "tests/support.h"

namespace {

class MusicTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    rec = std::make_unique<OplRecorder>(m(), true);
    music_running = 0;
    music_volume = 100;
    music_enabled = 1;
    music_init();
    port_out(0x21, port_in(0x21) | 0x01);  // the tests call music_tick themselves
    rec->writes.clear();
  }
  void TearDown() override {
    stop_song();
    music_off();
    rec.reset();
    MachineTest::TearDown();
  }
  bool play(const Smf& s, std::uint16_t repeat = 0) {
    return start_song(std::make_unique<Block>(s.bytes()), repeat) != 0;
  }
  std::unique_ptr<OplRecorder> rec;
};

TEST_F(MusicTest, TheFirstEventPlaysAtTheFirstCallbackWhateverItsDelta) {
  ASSERT_TRUE(play(Smf().track().event(100, {0x90, 60, 100}).event(50, {0x80, 60, 0}).end()));
  EXPECT_EQ(timer_countdown, 10);
  EXPECT_EQ(voice_key[0], 0);
  EXPECT_EQ(music_tick(), 150);  // track 0's first delta counts in its time
  EXPECT_EQ(voice_key[0], 0x20);
  EXPECT_EQ(music_tick(), 1);  // the note off, then the end
  EXPECT_EQ(voice_key[0], 0);
  EXPECT_EQ(song_playing, 0);
  EXPECT_EQ(music_tick(), 1);  // no repeat: nothing more
}

TEST_F(MusicTest, EqualTimesPlayTheLowerTrackFirst) {
  Smf s;
  s.track().tempo(0, 500000).event(10, {0x92, 60, 100}).end();
  s.track().event(10, {0x91, 60, 100}).end();
  ASSERT_TRUE(play(s));
  EXPECT_EQ(music_tick(), 10);
  EXPECT_EQ(timer_divisor, 6218);  // 500000 us a quarter at 96 a quarter
  rec->writes.clear();
  music_tick();
  std::vector<int> order;
  for (const auto& w : rec->writes) {
    if (w.first == 0xB1 || w.first == 0xB2) order.push_back(w.first);
  }
  EXPECT_EQ(order, (std::vector<int>{0xB2, 0xB1}));
}

TEST_F(MusicTest, VelocitiesBecomeVolumesOnlyWhenTheyChange) {
  music_volume = 50;
  Smf s;
  s.track()
      .event(0, {0x93, 60, 100})
      .event(1, {0x93, 62, 100})  // same velocity: no second volume write
      .event(1, {0x93, 62, 0})    // velocity 0: released, volume forgotten
      .event(1, {0x93, 64, 100})  // so this one sets it again
      .event(1, {0x9C, 60, 100})  // channel 12: skipped with its data
      .event(0, {0x90, 62, 120})
      .end();
  ASSERT_TRUE(play(s));
  rec->writes.clear();
  while (song_playing) music_tick();
  EXPECT_EQ(voice_volume[3], 50);
  EXPECT_EQ(rec->count(0x4B), 2);  // voice 3's carrier level
  EXPECT_EQ(voice_note[0], 50);    // channel 0's note came through after channel 12's
  EXPECT_EQ(channel_volume[0], 120);
}

TEST_F(MusicTest, SpeakerPlaysChannelZeroOctaveUp) {
  music_fm = 0;
  Smf s;
  s.track().event(0, {0x90, 69, 100}).event(1, {0x91, 40, 100}).event(1, {0x80, 10, 0}).end();
  ASSERT_TRUE(play(s));
  music_tick();
  EXPECT_EQ(m().pit.channel(2).divisor, 1193181u / 880);
  EXPECT_EQ(m().system_port.speaker_bits(), 3);
  music_tick();  // channel 1 is never heard
  EXPECT_EQ(m().pit.channel(2).divisor, 1193181u / 880);
  music_tick();  // a note off for any key
  EXPECT_EQ(m().system_port.speaker_bits(), 0);
}

TEST_F(MusicTest, RepeatRestartsAfterTheEnd) {
  ASSERT_TRUE(play(Smf().track().event(0, {0x90, 60, 100}).event(5, {0x80, 60, 0}).end(), 1));
  music_tick();
  music_tick();
  EXPECT_EQ(song_playing, 0);
  EXPECT_EQ(timer_divisor, 0);  // no Set Tempo: the BIOS rate
  EXPECT_EQ(music_tick(), 5);   // started again, its first event at once
  EXPECT_EQ(song_playing, 1);
  EXPECT_EQ(voice_key[0], 0x20);
}

TEST_F(MusicTest, BadSongsGetDefinedResults) {
  EXPECT_FALSE(play(Smf()));  // no track
  EXPECT_FALSE(start_song(std::make_unique<Block>(Block{'M', 'T'}), 0));
  EXPECT_FALSE(start_song(nullptr, 0));
  // A track that runs off the block ends there.
  auto cut = Smf().track().event(0, {0x90, 60, 100}).event(0, {0x90}).bytes();
  ASSERT_TRUE(start_song(std::make_unique<Block>(cut), 0));
  for (int i = 0; i < 5 && song_playing; ++i) music_tick();
  EXPECT_EQ(song_playing, 0);
  // Seventeen tracks: the first sixteen play.
  Smf many;
  for (int t = 0; t < 17; ++t) many.track().event(0, {std::uint8_t(0x90 | (t % 9)), 60, 100}).end();
  ASSERT_TRUE(play(many));
  EXPECT_EQ(track_count, kMaxTracks);
  // A gap past 16 bits is waited in full, in parts.
  ASSERT_TRUE(play(Smf().track().event(0, {0x90, 60, 100}).event(70000, {0x80, 60, 0}).end()));
  std::uint32_t waited = music_tick();
  for (int i = 0; i < 5; ++i) {
    const std::uint16_t w = music_tick();
    if (!voice_key[0]) break;  // that call played the note off
    waited += w;
  }
  EXPECT_EQ(waited, 70000u);
  // Status bytes that are no event, and a time-code division.
  Smf odd(0xE728);
  odd.track().tempo(0, 500000).event(0, {0xF4}).event(0, {0x90, 60, 100}).end();
  ASSERT_TRUE(play(odd));
  music_tick();
  EXPECT_EQ(timer_divisor, 0);
  EXPECT_EQ(voice_key[0], 0x20);
}

TEST_F(MusicTest, TheTimerDrivesTheSongOnTheVirtualClock) {
  port_out(0x21, port_in(0x21) & 0xFE);
  ASSERT_TRUE(play(Smf().track().event(0, {0x90, 60, 100}).end()));
  const vpc::Time t0 = m().now();
  while (voice_key[0] == 0 && m().now() < t0 + vpc::kSecond) cpu_idle();
  EXPECT_NEAR(static_cast<double>(m().now() - t0) / vpc::kSecond, 10 * 65536 / 1193182.0, 0.002);
}

// Gaps of half the 16-bit count and more, through the real timer: each
// event comes exactly its delta of timer interrupts after the one before.
TEST_F(MusicTest, LongGapsThroughTheTimerLastTheirTicks) {
  port_out(0x21, port_in(0x21) & 0xFE);
  // 10000 us a quarter at 96 a quarter: a divisor of 124.
  ASSERT_TRUE(play(Smf()
                       .track()
                       .tempo(0, 10000)
                       .event(0, {0x90, 60, 100})
                       .event(40000, {0x80, 60, 0})
                       .event(70000, {0x90, 60, 100})
                       .end()));
  auto wait_for_key = [this](int key) {
    const vpc::Time t0 = m().now();
    while (voice_key[0] != key && m().now() < t0 + 20 * vpc::kSecond) cpu_idle();
    return m().now();
  };
  const vpc::Time on = wait_for_key(0x20);
  ASSERT_EQ(timer_divisor, 124);
  const vpc::Time off = wait_for_key(0);
  const vpc::Time again = wait_for_key(0x20);
  const double tick = 124 / 1193182.0;
  EXPECT_NEAR(static_cast<double>(off - on) / vpc::kSecond, 40000 * tick, 2 * tick);
  EXPECT_NEAR(static_cast<double>(again - off) / vpc::kSecond, 70000 * tick, 2 * tick);
}

// A track's time stays inside 32 bits: a track whose next event would come
// at 2^31 - 1 ticks or later ends there, and the other tracks play on.
TEST_F(MusicTest, ATrackWhoseTimeWouldPassThirtyTwoBitsEnds) {
  Smf s;
  // Track 0's first event plays at once; its second would come at 2^31.
  s.track().event(0x7FFFFF00, {0x90, 60, 100}).event(0x100, {0x90, 62, 100}).end();
  s.track().event(10, {0x91, 64, 100}).event(10, {0x81, 64, 0}).end();
  s.track().event(0xFFFFFFFF, {0x92, 66, 100}).end();  // ends before its first event
  ASSERT_TRUE(play(s));
  EXPECT_EQ(track_status[2], 0x2F);
  std::vector<std::uint16_t> waits;
  for (int i = 0; i < 10 && song_playing; ++i) waits.push_back(music_tick());
  EXPECT_EQ(song_playing, 0);
  EXPECT_EQ(voice_note[0], 48);  // the note of its first event only
  EXPECT_EQ(voice_key[1], 0);    // track 1 played its note and its release
  EXPECT_EQ(voice_note[1], 52);
  EXPECT_EQ(voice_key[2], 0);    // track 2 never sounded
  EXPECT_EQ(waits, (std::vector<std::uint16_t>{10, 10, 1}));
}

// The tempo's divisor saturates at the timer's slowest rate (65536, written
// as 0) rather than keeping its low 16 bits.
TEST_F(MusicTest, TemposSlowerThanTheTimerPlayAtItsSlowestRate) {
  struct Case {
    std::uint32_t tempo;
    int division;
    int divisor;
  };
  for (const Case c : {Case{500000, 96, 6218}, Case{1317000, 24, 65520}, Case{1318000, 24, 0},
                       Case{1500000, 24, 0}, Case{16777215, 1, 0}}) {
    ASSERT_TRUE(play(Smf(c.division).track().tempo(0, c.tempo).event(1, {0x90, 60, 100}).end()));
    music_tick();
    EXPECT_EQ(timer_divisor, c.divisor) << c.tempo << " at " << c.division;
    stop_song();
  }
}

// The voice volume is velocity x music_volume / 100, kept in 0..127.
TEST_F(MusicTest, VoiceVolumesSaturateInsteadOfWrapping) {
  struct Case {
    std::int16_t percent;
    std::uint8_t velocity;
    int volume;
  };
  for (const Case c : {Case{50, 100, 50}, Case{100, 127, 127}, Case{516, 127, 127}, Case{200, 100, 127},
                       Case{-50, 100, 0}, Case{0, 127, 0}}) {
    music_volume = c.percent;
    ASSERT_TRUE(play(Smf().track().event(0, {0x90, 60, c.velocity}).end()));
    music_tick();
    EXPECT_EQ(voice_volume[0], c.volume) << c.percent << "% of " << int(c.velocity);
    stop_song();
  }
}

// Sequencer-specific events are read inside their own length: a code whose
// payload the event does not hold does nothing, and the next event plays.
TEST_F(MusicTest, SequencerSpecificEventsReadOnlyTheirOwnBytes) {
  std::vector<std::uint8_t> timbre(29, 0x1F);
  timbre[0] = 0;  // voice 0
  std::vector<std::uint8_t> whole = {0xFF, 0x7F, 5 + 29, 0, 0, 0x3F, 0, 1};
  whole.insert(whole.end(), timbre.begin(), timbre.end());
  struct Case {
    std::vector<std::uint8_t> event;
    bool timbre_set;
    int voices;
  };
  const Case cases[] = {
      {whole, true, 9},
      {{0xFF, 0x7F, 5, 0, 0, 0x3F, 0, 1}, false, 9},        // code 1 without its payload
      {{0xFF, 0x7F, 3, 0, 0, 0x3F}, false, 9},              // no code
      {{0xFF, 0x7F, 6, 0, 0, 0x3F, 0, 2, 1}, false, 11},    // percussive mode
      {{0xFF, 0x7F, 5, 0, 0, 0x3F, 0, 2}, false, 9},        // its byte missing
  };
  for (const Case& c : cases) {
    opl_set_mode(0);
    const int before = slot_params[0][1];
    // After the event: bytes enough to be taken for a timbre if the read ran on.
    Smf s;
    s.track().event(0, c.event).event(0, {0x90, 60, 100});
    for (int i = 0; i < 12; ++i) s.event(0, {0xB0, 0x1F, 0x1F});
    s.end();
    ASSERT_TRUE(play(s));
    music_tick();
    EXPECT_EQ(slot_params[0][1] != before, c.timbre_set) << c.event.size();
    EXPECT_EQ(voice_count, c.voices) << c.event.size();
    EXPECT_EQ(voice_key[0], 0x20) << c.event.size();
    stop_song();
  }
  opl_set_mode(0);
}

using Effects = MachineTest;

TEST_F(Effects, TicksOfTonesAndGaps) {
  vpc::Machine& machine = m();
  EffectRecord r{};
  for (int i = 0; i < 20; ++i) r[i] = 20;
  r[20] = 10;
  r[21] = 10;  // 10 ms: 2 ticks, each phase 3
  r[22] = 10;
  effects_enabled = 0;
  EXPECT_EQ(effect_start(&r), 0);
  EXPECT_EQ(effect_active, 0);
  effects_enabled = 1;
  struct Case {
    std::uint8_t tone_ms, gap_ms, value, multiplier;
    int steps;           // calls until it is over: one more than the ticks it lasts
    bool ever_sounds;
  };
  // 10 ms tones and gaps: 20 x 3 + 19 x 3 = 117 ticks; silent tones of
  // no length; all in one tick; 15 Hz tones, silent, 3 ticks each.
  for (const Case c : {Case{10, 10, 20, 10, 118, true}, Case{0, 10, 20, 10, 58, false}, Case{0, 0, 20, 10, 1, false},
                       Case{10, 0, 3, 5, 61, false}}) {
    r.fill(c.value);
    r[20] = c.multiplier;
    r[21] = c.tone_ms;
    r[22] = c.gap_ms;
    ASSERT_EQ(effect_start(&r), 1);
    int ticks = 0;
    bool sounded = false;
    while (effect_active && ticks < 1000) {
      effect_step();
      ++ticks;
      sounded |= machine.system_port.speaker_bits() == 3;
    }
    EXPECT_EQ(ticks, c.steps) << int(c.tone_ms) << "/" << int(c.gap_ms);
    EXPECT_EQ(sounded, c.ever_sounds);
    EXPECT_EQ(machine.system_port.speaker_bits(), 0);
  }
  effects_enabled = 0;
  {
    ScopedWorkDir dir;
    dir.write("file", "");
    EXPECT_FALSE(effect_read("file/effect"));  // under a regular file: cannot exist
  }
}

// --- Songs from a Debian package (freedoom), checked against npm's midi-file.

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> freedoom_songs() {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> songs;
  std::ifstream in("/usr/share/games/doom/freedoom2.wad", std::ios::binary);
  if (!in) return songs;
  const std::vector<std::uint8_t> wad((std::istreambuf_iterator<char>(in)), {});
  auto le32 = [&wad](std::size_t at) {
    return static_cast<std::uint32_t>(wad[at] | (wad[at + 1] << 8) | (wad[at + 2] << 16) | (wad[at + 3] << 24));
  };
  if (wad.size() < 12) return songs;
  const std::uint32_t lumps = le32(4), dir = le32(8);
  for (std::uint32_t i = 0; i < lumps && dir + 16 * (i + 1) <= wad.size(); ++i) {
    const std::uint32_t pos = le32(dir + 16 * i), size = le32(dir + 16 * i + 4);
    const std::string name(reinterpret_cast<const char*>(&wad[dir + 16 * i + 8]), 8);
    if (name.rfind("D_", 0) != 0 || pos + size > wad.size() || size < 4) continue;
    if (std::string(wad.begin() + pos, wad.begin() + pos + 4) != "MThd") continue;
    songs.emplace_back(name.c_str(), std::vector<std::uint8_t>(wad.begin() + pos, wad.begin() + pos + size));
  }
  return songs;
}

struct Reference {
  std::vector<int> note_ons;
  double seconds = 0;
};

bool reference_of(const std::string& midi_path, Reference& ref) {
  const std::string cmd = std::string("NODE_PATH=") + QZ_NODE_MODULES + " node " + QZ_SOURCE_DIR +
                          "/tests/midi_reference.js " + midi_path + " 2>/dev/null";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return false;
  char buf[4096] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  ::pclose(p);
  std::string json(buf, n);
  const auto a = json.find('['), b = json.find(']'), s = json.find("\"seconds\":");
  if (a == std::string::npos || b == std::string::npos || s == std::string::npos) return false;
  std::string list = json.substr(a + 1, b - a - 1);
  for (std::size_t at = 0; at < list.size();) {
    ref.note_ons.push_back(std::stoi(list.substr(at)));
    const auto comma = list.find(',', at);
    at = comma == std::string::npos ? list.size() : comma + 1;
  }
  ref.seconds = std::stod(json.substr(s + 10));
  return ref.note_ons.size() == 16;
}

// Plays a song on the machine's own timer until it ends; counts the speaker
// notes of `channel` when `speaker` (each a reload of timer 2).
struct PlayResult {
  double seconds = 0;
  int speaker_notes = 0;
  bool ended = false;
};
PlayResult play_through(const std::vector<std::uint8_t>& bytes, bool speaker, std::uint16_t channel) {
  vpc::Machine machine;
  vpc::ProgramRun run(machine);
  struct Counter : vpc::PortDevice {
    vpc::Machine& m;
    int loads = 0;
    explicit Counter(vpc::Machine& mm) : m(mm) { m.map_ports(0x40, 0x43, this); }
    std::uint8_t port_read(std::uint16_t p) override { return m.pit.port_read(p); }
    void port_write(std::uint16_t p, std::uint8_t v) override {
      loads += p == 0x42;
      m.pit.port_write(p, v);
    }
  } counter(machine);
  music_running = 0;
  music_init();
  if (speaker) music_fm = 0;
  speaker_channel = channel;
  start_song(std::make_unique<Block>(bytes), 0);
  PlayResult r;
  while (song_playing && machine.now() < 1000 * vpc::kSecond) cpu_idle();
  r.ended = song_ended;
  r.seconds = static_cast<double>(machine.now()) / vpc::kSecond;
  r.speaker_notes = counter.loads / 2;
  stop_song();
  music_off();
  speaker_channel = 0;
  machine.map_ports(0x40, 0x43, &machine.pit);
  return r;
}

// Skipped without freedoom, Node or midi-file, except where the check must
// run (./test.sh sets QZ_REQUIRE_FOREIGN=1): there their absence fails it.
bool foreign_check_required() {
  const char* v = std::getenv("QZ_REQUIRE_FOREIGN");
  return v && std::string(v) == "1";
}
#define SKIP_OR_FAIL(why)                                             \
  do {                                                                \
    if (foreign_check_required()) FAIL() << why << " (required here)"; \
    GTEST_SKIP() << why;                                              \
  } while (0)

TEST(ForeignSongs, PlayToTheirEndWithTheRightNotesAndLength) {
  const auto songs = freedoom_songs();
  if (songs.empty()) SKIP_OR_FAIL("freedoom is not installed");
  ScopedWorkDir dir;
  int checked = 0;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const auto& [name, bytes] = songs[i];
    SCOPED_TRACE(name);
    if (bytes.size() > 64000) continue;  // past what one song block holds
    std::ofstream(name + ".mid", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    Reference ref;
    if (!reference_of((dir.path() / (name + ".mid")).string(), ref)) SKIP_OR_FAIL("node or midi-file missing");
    const PlayResult fm = play_through(bytes, false, 0);
    ASSERT_TRUE(fm.ended);
    // The song starts 10 BIOS ticks in; the timer takes 1194 clocks a millisecond.
    const double expected = 10 * 65536 / 1193182.0 + ref.seconds * 1193.182 / 1194;
    EXPECT_NEAR(fm.seconds, expected, 0.004 * expected + 0.06);
    if (i < 2) {  // every channel of two songs, one at a time on the speaker
      for (std::uint16_t c = 0; c < 11; ++c) {
        EXPECT_EQ(play_through(bytes, true, c).speaker_notes, ref.note_ons[c]) << "channel " << c;
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
