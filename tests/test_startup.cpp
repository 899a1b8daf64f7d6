// Start-up, shutdown and the sound configuration, in process.
#include <string>

#include "engine/input/keyboard.h"
#include "engine/sound/music.h"
#include "engine/sound/timer.h"
#include "engine/text/font.h"
#include "engine/video/pages.h"
#include "flow/common/startup.h"
#include "pc/bios/bios.h"
#include "tests/sound_support.h"
#include "tests/support.h"

namespace {

// 256 colours of three bytes each, where byte i holds i & 0xFF so that a loaded entry can be
// predicted from its position.
std::string palette_file() {
  std::string p(768, '\0');
  for (int i = 0; i < 768; ++i) p[i] = static_cast<char>(i & 0xFF);
  return p;
}

TEST(SoundConfigParse, ReadsNumbersUntilTheFirstMismatch) {
  struct Case {
    const char* text;
    SoundConfig want;
  };
  // A field not reached keeps its default of 0, 100 or 0. In "1 50x 1" the 50 is taken before the
  // x stops the reading, so the last field stays 0. Line ends and tabs separate numbers, signs are
  // accepted, and a sign without digits is a mismatch.
  const Case cases[] = {
      {"1 80 1", {1, 80, 1}},
      {"1", {1, 100, 0}},
      {"", {0, 100, 0}},
      {"1 abc 1", {1, 100, 0}},
      {"1 50x 1", {1, 50, 0}},
      {"-5\r\n+7\t3 9 trailing", {-5, 7, 3}},
      {"x 1 1", {0, 100, 0}},
      {"- 1", {0, 100, 0}},
      {"70000 1 1", {4464, 1, 1}},  // a 16-bit int wraps
  };
  for (const Case& c : cases) {
    const SoundConfig got = parse_sound_config(c.text);
    EXPECT_EQ(got.cfg_music, c.want.cfg_music) << c.text;
    EXPECT_EQ(got.cfg_volume, c.want.cfg_volume) << c.text;
    EXPECT_EQ(got.cfg_fm, c.want.cfg_fm) << c.text;
  }
}

TEST(LaunchGuard, ComparesOnlyTheCount) {
  // The 1 is for the program name, which argc also counts. The match is exact, so one argument too
  // many fails as well.
  EXPECT_TRUE(launch_guard_passes(1 + kLaunchArgumentCount));
  EXPECT_FALSE(launch_guard_passes(1));
  EXPECT_FALSE(launch_guard_passes(2 + kLaunchArgumentCount));
}

class StartupTest : public MachineTest {
 protected:
  // Writes both required files and resets the globals, since another test may have left
  // ending_program set. The missing-file test calls it again to repair the files between cases.
  void SetUp() override {
    MachineTest::SetUp();
    dir.write("QZ.FNT", std::string(kFontFileBytes, '\x11'));
    dir.write("qz.pal", palette_file());  // DOS names find any case
    sound_config = SoundConfig{};
    ending_program = false;
  }
  ScopedWorkDir dir;
};

TEST_F(StartupTest, StartupBringsEverythingUpAndShutdownTakesItDown) {
  startup();
  EXPECT_EQ(m().vga.mode, vpc::VideoMode::graphics);
  EXPECT_EQ(draw_target, pages[1]);
  EXPECT_EQ(font.ascii[0], 0x11);
  // The DAC holds six bits per component, so the byte 100 from the palette file arrives as 25.
  EXPECT_EQ(m().vga.dac[100], 100 >> 2);
  EXPECT_EQ(m().vector(0x09), keyboard_isr);
  EXPECT_EQ(m().vector(0x70), clock_interrupt);
  EXPECT_EQ(m().rtc.reg(0x0B), 0x42);
  // Rate 8 makes the clock chip interrupt 32768 >> 7 = 256 times a second, which gives the 64
  // ticks expected below for a quarter of a second.
  EXPECT_EQ(m().rtc.reg(0x0A) & 0x0F, 8);
  const std::uint32_t t0 = tick_count;
  run_for(vpc::kSecond / 4);
  EXPECT_NEAR(static_cast<double>(tick_count - t0), 64, 1);

  shutdown();
  EXPECT_EQ(m().vector(0x09), vpc::bios_keyboard_isr);
  EXPECT_EQ(m().vector(0x70), vpc::bios_rtc_isr);
  EXPECT_EQ(m().vector(0x08), vpc::bios_timer_isr);
  EXPECT_EQ(m().vector(0x23), break_handler);  // DOS puts it back when the program ends
  // The periodic interrupt bit, 0x40, is off again, and the mask bit checked next blocks the
  // clock's line at the second interrupt controller.
  EXPECT_EQ(m().rtc.reg(0x0B), 0x02);
  EXPECT_EQ(m().pic.slave.imr & 1, 1);
  EXPECT_EQ(font.ascii, nullptr);
  EXPECT_EQ(m().vga.mode, vpc::VideoMode::graphics);  // intro keeps mode 13h
}

TEST_F(StartupTest, EndingGoesBackToTextMode) {
  ending_program = true;
  startup();
  shutdown();
  EXPECT_EQ(m().vga.mode, vpc::VideoMode::text);
}

TEST_F(StartupTest, SoundConfiguration) {
  struct Case {
    const char* cfg;  // nullptr: no QZ.CFG
    bool card;
    bool music, fm;
    int volume;
  };
  const Case cases[] = {
      {nullptr, true, false, false, 100},
      {"0 50 1", true, false, false, 100},  // the chip is not even probed
      {"1", true, true, false, 100},        // a chip, but the third number defaults to the speaker
      {"1 50 1", true, true, true, 50},
      {"1 80 0", true, true, false, 80},
      {"1 50 1", false, true, false, 100},  // no chip: the speaker, and the volume not applied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.cfg ? c.cfg : "no QZ.CFG") << (c.card ? " with" : " without") << " a card");
    // Removes the previous case's file, so each case sees only its own configuration.
    std::filesystem::remove(dir.path() / "QZ.CFG");
    if (c.cfg) dir.write("QZ.CFG", c.cfg);
    sound_config = SoundConfig{};
    // These globals outlive a case. Without the reset, the 80 from the fifth case would remain in
    // the last one, where no volume is applied and 100 is expected.
    music_volume = 100;  // the module's values at load
    music_fm = 0;
    m().set_opl_card(c.card);
    OplRecorder rec(m(), c.card);
    startup();
    EXPECT_EQ(music_running, c.music ? 1 : 0);
    EXPECT_EQ(m().vector(0x08), c.music ? timer_interrupt : vpc::bios_timer_isr);
    EXPECT_EQ(music_fm != 0, c.fm);
    EXPECT_EQ(music_volume, c.volume);
    if (!c.music) {
      // With music off not a single write may reach the chip, which also rules out probing for it.
      EXPECT_TRUE(rec.writes.empty());
    }
    shutdown();
    EXPECT_EQ(music_running, 0);
    EXPECT_EQ(m().vector(0x08), vpc::bios_timer_isr);
  }
}

// A directory with the configuration's name must not stop startup; it runs on without music.
TEST_F(StartupTest, QzCfgThatIsNotAFileCountsAsMissing) {
  std::filesystem::create_directory(dir.path() / "QZ.CFG");
  startup();
  EXPECT_EQ(music_running, 0);
  shutdown();
}

TEST_F(StartupTest, MissingOrShortRequiredFilesAreNamed) {
  struct Case {
    const char* file;
    std::size_t size;  // 0: missing
  };
  for (const Case c : {Case{"QZ.FNT", 0}, Case{"QZ.FNT", 15615}, Case{"qz.pal", 0}, Case{"qz.pal", 767}}) {
    SCOPED_TRACE(testing::Message() << c.file << " " << c.size);
    // Restores both files, so each case has exactly one that is missing or short.
    SetUp();
    std::filesystem::remove(dir.path() / c.file);
    if (c.size) dir.write(c.file, std::string(c.size, '\0'));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(required_files_present());
    const std::string err = testing::internal::GetCapturedStderr();
    // The second letter tells the two names apart by case. The message uses the upper-case name
    // even though the palette was written as qz.pal.
    EXPECT_NE(err.find(std::string(c.file[1] == 'Z' ? "QZ.FNT" : "QZ.PAL")), std::string::npos) << err;
    // A single line end means one line of output, for the one bad file.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  }
  SetUp();
  EXPECT_TRUE(required_files_present());
}

}  // namespace
