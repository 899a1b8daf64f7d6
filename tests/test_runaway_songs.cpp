// No song takes the run away from its user: a song that sets the timer
// faster than its handler can end, or one whose callback never catches up
// (thousands of events at one instant, again and again), still lets the time
// limit and the signals end the run through its shutdown; qztool's walk of
// such a song stops at its limits; and a timer rate the machine cannot serve
// leaves the program going on.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound/music.h"
#include "engine/sound/timer.h"
#include "pc/pc.h"
#include "tests/support.h"
#include "tools/lib/pack_writer.h"
#include "tools/lib/song_walk.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes be(std::uint32_t v, int n) {
  Bytes b;
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return b;
}

// A format-0 Standard MIDI File of one track holding `events`.
Bytes smf(std::uint16_t division, const Bytes& events) {
  Bytes f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
  for (std::uint8_t b : be(division, 2)) f.push_back(b);
  for (std::uint8_t b : {'M', 'T', 'r', 'k'}) f.push_back(b);
  for (std::uint8_t b : be(static_cast<std::uint32_t>(events.size()), 4)) f.push_back(b);
  f.insert(f.end(), events.begin(), events.end());
  return f;
}

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// Division 1194 at 1000 us a quarter: a timer divisor of 1 (838 ns a
// tick, less than any handler takes), then one note. 37 bytes.
Bytes divisor_one_song() {
  Bytes e = {0x00, 0xFF, 0x51, 0x03, 0x00, 0x03, 0xE8, 0x00, 0x90, 0x3C, 0x64};
  e.insert(e.end(), kEndOfTrack.begin(), kEndOfTrack.end());
  return smf(1194, e);
}

// The same rate, and then a wait of 2^25 - 1 ticks before the note ends.
Bytes divisor_one_long_song() {
  Bytes e = {0x00, 0xFF, 0x51, 0x03, 0x00, 0x03, 0xE8, 0x00, 0x90, 0x3C, 0x64, 0x8F, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x00};
  e.insert(e.end(), kEndOfTrack.begin(), kEndOfTrack.end());
  return smf(1194, e);
}

// 15,000 notes at one instant: on the FM chip more than a second of the
// machine's time for no time of the song's, and a song that repeats comes
// back to them at once.
Bytes flood_song() {
  Bytes e = {0x00, 0x90, 0x3C, 0x64};
  for (int i = 1; i < 15000; ++i) e.insert(e.end(), {0x00, 0x3C, 0x64});
  e.insert(e.end(), kEndOfTrack.begin(), kEndOfTrack.end());
  return smf(96, e);
}

// A fast tempo (a divisor of 24) and 300 notes at one instant: the notes
// take far longer than the ten ticks a repeat waits, so the callback
// catches up for ever.
Bytes fast_flood_song() {
  Bytes e = {0x00, 0xFF, 0x51, 0x03, 0x00, 0x03, 0xE8, 0x00, 0x90, 0x3C, 0x64};
  for (int i = 1; i < 300; ++i) e.insert(e.end(), {0x00, 0x3C, 0x64});
  e.insert(e.end(), kEndOfTrack.begin(), kEndOfTrack.end());
  return smf(48, e);
}

class RunawaySongTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    music_running = 0;
    music_init();
  }
  void TearDown() override {
    stop_song();
    music_off();
    MachineTest::TearDown();
  }
  // Plays `song` (repeating) until the time limit's quit reaches the main
  // flow: the machine time at which it did.
  vpc::Time quit_arrives(const Bytes& song, vpc::Time limit) {
    EXPECT_TRUE(start_song(std::make_unique<Block>(song), 1));
    m().set_time_limit(limit);
    bool ran_out = false;
    run->run(
        [&] {
          while (m().now() < 100 * limit) cpu_idle();
          ran_out = true;
          return 0;
        });
    return ran_out ? vpc::kNever : m().now();
  }
};

TEST_F(RunawaySongTest, TheTimeLimitReachesTheMainFlowWhateverTheSongDoes) {
  const vpc::Time limit = 3 * vpc::kSecond;
  for (const bool fm : {true, false}) {
    SCOPED_TRACE(fm ? "FM" : "speaker");
    for (const Bytes& song : {divisor_one_song(), divisor_one_long_song(), flood_song(), fast_flood_song()}) {
      TearDown();
      SetUp();
      music_fm = fm;
      const vpc::Time at = quit_arrives(song, limit);
      EXPECT_GE(at, limit);
      EXPECT_LE(at, limit + vpc::Core::kQuitWaitsForHandlers + vpc::kMillisecond) << song.size() << " bytes";
      // Whatever was abandoned, the main flow holds the machine again: no
      // handler in service, interrupts on, the clock ticking.
      EXPECT_EQ(m().interrupt_depth(), 0);
      EXPECT_EQ(m().pic.master.isr | m().pic.slave.isr, 0);
      EXPECT_TRUE(m().interrupts_enabled());
    }
  }
}

// A quit that comes while a handler runs for less than the wait still goes
// to the main flow: the handler is not cut short.
TEST_F(RunawaySongTest, AQuitWaitsForAHandlerThatEnds) {
  static int finished = 0;
  finished = 0;
  m().set_vector(0x08, [] {
    vpc::Machine::current()->request_quit();
    for (int i = 0; i < 50000; ++i) port_in(0x80);  // 50 ms
    ++finished;
    port_out(0x20, 0x20);
  });
  EXPECT_THROW(run_for(vpc::kSecond), vpc::QuitRequest);
  EXPECT_EQ(finished, 1);
}

// The divisor of 1 asks for 1193182 interrupts a second; the machine serves
// at most 49716 (one per 24 input clocks, the FM chip's sample rate), so the
// clock tick and the program's frames go on at their pace.
TEST_F(RunawaySongTest, AFasterRateThanTheMachineServesLeavesTheProgramGoingOn) {
  clock_install();
  ASSERT_TRUE(start_song(std::make_unique<Block>(divisor_one_long_song()), 0));
  while (timer_divisor != 1) cpu_idle();
  const std::uint32_t ticks = tick_count;
  const std::uint16_t countdown = static_cast<std::uint16_t>(timer_countdown);
  run_for(vpc::kSecond);
  EXPECT_NEAR(static_cast<double>(tick_count - ticks), 256, 1);
  // The song's countdown went down once for each interrupt served.
  EXPECT_NEAR(static_cast<std::uint16_t>(countdown - static_cast<std::uint16_t>(timer_countdown)),
              static_cast<std::uint16_t>(1193182 / 24), 2);
  clock_remove();
}

TEST(SongWalk, StopsAtAnHourOfSongTimeOrTheWallLimitWhicheverComesFirst) {
  const Block song = divisor_one_long_song();
  // The song's own limit: ten seconds of its time.
  const qz::SongWalk by_song = qz::walk_song(song, 10);
  EXPECT_FALSE(by_song.ended);
  EXPECT_NEAR(by_song.seconds, 10, 0.01);
  // The host's: a tenth of a second of it, long before the hour.
  const auto start = std::chrono::steady_clock::now();
  const qz::SongWalk by_wall = qz::walk_song(song, 3600, 0.1);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(by_wall.ended);
  EXPECT_LT(by_wall.seconds, 3600);
  EXPECT_LT(took, 5);
}

// A song that ends just before the walk's limit: stopping it (a
// millisecond of the FM chip's writes) crosses the limit, which by then
// ends nothing.
TEST(SongWalk, ASongThatEndsJustBeforeTheLimitIsStoppedAfterIt) {
  const Block song = divisor_one_song();
  const qz::SongWalk whole = qz::walk_song(song, 10);
  ASSERT_TRUE(whole.ended);
  const qz::SongWalk w = qz::walk_song(song, whole.seconds + 0.0002);
  EXPECT_TRUE(w.ended);
  EXPECT_DOUBLE_EQ(w.seconds, whole.seconds);
}

// The programs and qztool on the crafted songs.
class RunawaySongRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("QZ.FNT", std::string(15616, '\0'));
    dir.write("QZ.PAL", std::string(768, '\x80'));
    dir.write("QZ.CFG", "1 100 1\n");
  }
  // QZ.MUS with `song` in every slot.
  void songs(const Bytes& song) {
    const auto pack = qz::build_pack(std::vector<qz::PackEntry>(15, song));
    ASSERT_TRUE(pack) << pack.why();
    dir.write("QZ.MUS", std::string(pack->begin(), pack->end()));
    dir.write("song.mid", std::string(song.begin(), song.end()));
  }
  ScopedWorkDir dir;
};

// The last hash-log line's machine time, in seconds.
double last_logged_time(const std::string& log) {
  const std::size_t end = log.find_last_not_of('\n');
  const std::size_t start = log.rfind('\n', end);
  const std::string line = log.substr(start == std::string::npos ? 0 : start + 1);
  return std::stod(line.substr(line.find(' ') + 1)) / 1e6;
}

std::string slurp(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string s;
  if (!f) return s;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

const std::string kIntro = QZ_INTRO_BIN;

TEST_F(RunawaySongRunTest, TheTimeLimitAndSigintEndTheRun) {
  for (const Bytes& song : {divisor_one_song(), flood_song()}) {
    SCOPED_TRACE(std::to_string(song.size()) + " bytes");
    songs(song);
    for (const char* clock : {"virtual", "real"}) {
      SCOPED_TRACE(clock);
      std::remove("h.log");
      const ShellResult r = run_shell("timeout -s KILL 60 " + kIntro + " --video=headless --clock=" + clock +
                                      " --audio=none --time-limit=2 --hash-log=h.log QZ");
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_LT(last_logged_time(slurp("h.log")), 2.5);
    }
    std::remove("h.log");
    const ShellResult r = run_shell("timeout -s KILL 60 " + kIntro +
                                    " --video=headless --clock=real --audio=none --hash-log=h.log QZ & "
                                    "sleep 1.5; kill -INT $!; wait $!");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(last_logged_time(slurp("h.log")), 30);
  }
}

TEST_F(RunawaySongRunTest, QztoolSongInfoEndsWithinItsLimits) {
  for (const Bytes& song : {divisor_one_song(), flood_song()}) {
    SCOPED_TRACE(std::to_string(song.size()) + " bytes");
    songs(song);
    const ShellResult r = run_shell(std::string("timeout -s KILL 150 ") + QZ_QZTOOL_BIN + " song info song.mid");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("length"), std::string::npos) << r.out;
  }
}

}  // namespace
