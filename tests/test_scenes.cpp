// intro and ending played through end to end, headless on the virtual
// clock: scene lengths, keys, chaining, the ending's ways out.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support.h"

namespace {

constexpr double kTick = 1.0 / 256;
// The scenes' frames: opening 667 x 21, space 40 x 21, demo02 80 x 16,
// title 160 x 21 ticks.
constexpr double kOpening = 667 * 21 * kTick, kSpace = 40 * 21 * kTick, kDemo02 = 80 * 16 * kTick,
                 kTitle = 160 * 21 * kTick;

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream font(std::string(QZ_SOURCE_DIR) + "/assets/fontkit/QZ.FNT", std::ios::binary);
    dir.write("QZ.FNT", std::string((std::istreambuf_iterator<char>(font)), {}));
    dir.write("QZ.PAL", std::string(768, '\x80'));
  }
  // A stand-in for the game or the demo: notes how it was started.
  void stand_in(const std::string& name) {
    dir.write(name, "#!/bin/sh\necho \"" + name + " $0 $* $(pwd)\" >> started.txt\n");
    ::chmod((dir.path() / name).c_str(), 0755);
  }
  // Runs the program; returns the machine time of the last frame logged (s).
  double run(const std::string& program, const std::string& args, std::string* out = nullptr) {
    const std::string cmd = program + " --video=headless --time-limit=400 --hash-log=hash.log " + args +
                            " QZ 2>err.txt";
    std::string text;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
      ::pclose(p);
    }
    if (out) *out = text;
    std::ifstream log(dir.path() / "hash.log");
    std::string line, last;
    while (std::getline(log, line)) last = line;
    std::istringstream fields(last);
    long long frame = 0, us = 0;
    fields >> frame >> us >> last_hash;
    return static_cast<double>(us) / 1e6;
  }
  std::string started() {
    std::ifstream f(dir.path() / "started.txt");
    return std::string((std::istreambuf_iterator<char>(f)), {});
  }
  std::string last_hash;
  ScopedWorkDir dir;
};

const std::string kIntro = QZ_INTRO_BIN;
const std::string kEnding = QZ_ENDING_BIN;
const std::string kBlankTextScreen = text_screen_hash();
const std::string kCreditsScreen = text_screen_hash(credit_lines());

TEST_F(SceneTest, NoKeyPlaysEverySceneThenTheDemo) {
  stand_in("QZ.DEM");
  stand_in("QZ.GAM");
  const double t = run(kIntro, "");
  // The frames, and the fades and loading between them (under half a second).
  EXPECT_GT(t, kOpening + kSpace + kDemo02 + kTitle);
  EXPECT_LT(t, kOpening + kSpace + kDemo02 + kTitle + 0.6);
  EXPECT_EQ(started(), "QZ.DEM QZ.DEM QZ " + dir.path().string() + "\n");
}

TEST_F(SceneTest, KeysEndScenesAndStartTheGame) {
  stand_in("QZ.DEM");
  stand_in("QZ.GAM");
  // Tapped in the opening: it ends there; the others run whole; the title
  // runs out too (the tap is long gone).
  double t = run(kIntro, "--keys='10 tap space'");
  EXPECT_NEAR(t, 10 + kSpace + kDemo02 + kTitle, 0.7);
  EXPECT_EQ(started(), "QZ.DEM QZ.DEM QZ " + dir.path().string() + "\n");
  std::filesystem::remove(dir.path() / "started.txt");
  // Held from the opening on (no release, no repeat): the next scenes end
  // after a frame each, and the title does not take the old keystroke.
  t = run(kIntro, "--keys='10 press space'");
  EXPECT_NEAR(t, 10 + 21 * kTick + 16 * kTick + kTitle, 0.7);
  EXPECT_EQ(started(), "QZ.DEM QZ.DEM QZ " + dir.path().string() + "\n");
  std::filesystem::remove(dir.path() / "started.txt");
  // A key on the title starts the game.
  t = run(kIntro, "--keys='5 tap space; 9 tap space; 14 tap space; 20 tap enter'");
  EXPECT_EQ(started(), "QZ.GAM QZ.GAM QZ " + dir.path().string() + "\n");
  std::filesystem::remove(dir.path() / "started.txt");
  // No game: the demo instead.
  std::filesystem::remove(dir.path() / "QZ.GAM");
  run(kIntro, "--keys='5 tap space; 9 tap space; 14 tap space; 20 tap enter'");
  EXPECT_EQ(started(), "QZ.DEM QZ.DEM QZ " + dir.path().string() + "\n");
}

TEST_F(SceneTest, NothingToChainToEndsInGraphicsMode) {
  run(kIntro, "--keys='5 tap space; 9 tap space; 14 tap space'");
  EXPECT_NE(last_hash, kBlankTextScreen);
  // A game that will not start ends the program, nothing else runs.
  dir.write("QZ.GAM", "not a program");
  stand_in("QZ.DEM");
  run(kIntro, "--keys='5 tap space; 9 tap space; 14 tap space; 20 tap enter'");
  EXPECT_EQ(started(), "");
}

// The launch guard counts the arguments only: another text of the right
// count runs the program, and the game or the demo gets the program's own.
TEST_F(SceneTest, AnyLaunchArgumentOfTheRightCountRuns) {
  stand_in("QZ.DEM");
  const std::string cmd = kIntro + " --video=headless --time-limit=400 --hash-log=hash.log" +
                          " --keys='5 tap space; 9 tap space; 14 tap space' XX 2>err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream log(dir.path() / "hash.log");
  EXPECT_GT(std::count(std::istreambuf_iterator<char>(log), {}, '\n'), 100);
  EXPECT_EQ(started(), "QZ.DEM QZ.DEM QZ " + dir.path().string() + "\n");
}

TEST_F(SceneTest, EscDuringTheSpaceSceneGivesTheCredits) {
  std::string out;
  const double t = run(kIntro, "--keys='56 tap esc'", &out);
  EXPECT_EQ(out.substr(0, 12), "< Tolvane >\n");
  EXPECT_LT(t, kOpening + kSpace);
  EXPECT_EQ(last_hash, kCreditsScreen);
}

TEST_F(SceneTest, EndingRunsItsCrawlAndWaitsForEsc) {
  // No key: the crawl (960 frames), its darkening (100), the picture's 64
  // steps, then the wait goes on until the run's limit.
  const double crawl = 960 * 21 * kTick, dark = 100 * 21 * kTick, picture = 64 * 21 * kTick;
  // A key after that ends the wait; the picture whitens; a new ESC ends it.
  const double key_at = crawl + dark + picture + 5;
  std::ostringstream keys;
  keys << "--keys='" << key_at << " tap esc; " << key_at + 8 << " tap esc'";
  double t = run(kEnding, keys.str());
  EXPECT_NEAR(t, key_at + 8, 0.5);
  EXPECT_EQ(last_hash, kBlankTextScreen);
  // ESC early in the crawl: it darkens while scrolling for 100 frames.
  t = run(kEnding, "--keys='5 tap esc; 30 tap space; 40 tap esc'");
  EXPECT_NEAR(t, 40, 0.5);
  // Other keys change nothing in the crawl, and the stars are the same
  // every run.
  run(kEnding, "--time-limit=30 --keys='5 tap space'");
  std::ifstream a(dir.path() / "hash.log");
  const std::string first((std::istreambuf_iterator<char>(a)), {});
  run(kEnding, "--time-limit=30");
  std::ifstream b(dir.path() / "hash.log");
  EXPECT_EQ(first, std::string((std::istreambuf_iterator<char>(b)), {}));
}

}  // namespace

namespace {

// The demo kit with its music: the same sound, sample for sample, on every
// run on the virtual clock, resampled to 48000 Hz or at the chip's own rate.
TEST(DemoKitRun, SameRunGivesTheSameSound) {
  ScopedWorkDir dir;
  for (const auto& f : std::filesystem::directory_iterator(QZ_DEMO_DATA)) {
    std::filesystem::copy_file(f.path(), dir.path() / f.path().filename());
  }
  const struct {
    const char* option;
    std::uint32_t rate;
  } cases[] = {{"", 48000}, {"--audio-rate=49716", 49716}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    std::string wav[2];
    for (int i = 0; i < 2; ++i) {
      const std::string name = "run" + std::to_string(i) + ".wav";
      const std::string cmd = std::string(QZ_INTRO_BIN) + " --video=headless --time-limit=8 --keys='3 tap space' " +
                              c.option + " --audio=wav:" + name + " QZ >/dev/null 2>&1";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
      std::ifstream in(dir.path() / name, std::ios::binary);
      wav[i] = std::string((std::istreambuf_iterator<char>(in)), {});
    }
    ASSERT_GT(wav[0].size(), 44u);
    std::uint32_t header_rate = 0;
    for (int b = 3; b >= 0; --b) header_rate = header_rate << 8 | static_cast<unsigned char>(wav[0][24 + b]);
    EXPECT_EQ(header_rate, c.rate);
    EXPECT_NEAR(double(wav[0].size() - 44), 8.0 * c.rate * 4, 4000);  // 8 s of stereo 16-bit
    EXPECT_TRUE(wav[0] == wav[1]);
    // And it is not silence: the opening's song is playing.
    std::size_t loud = 0;
    for (std::size_t i = 44; i + 1 < wav[0].size(); i += 2) {
      const auto s = static_cast<std::int16_t>(static_cast<unsigned char>(wav[0][i]) | (wav[0][i + 1] << 8));
      loud += s > 2000 || s < -2000;
    }
    EXPECT_GT(loud, 10000u);
  }
}

}  // namespace
