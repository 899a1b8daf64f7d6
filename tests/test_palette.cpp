// The DAC from QZ.PAL, percentages, fades and single steps.
#include <vector>

#include "engine/video/palette.h"
#include "flow/common/fades.h"
#include "flow/common/scene.h"
#include "pc/pc.h"
#include "tests/support.h"

namespace {

// Records the DAC as each upload (a write to the index port) begins.
class DacSpy : public vpc::PortDevice {
 public:
  // Takes the three DAC ports over from the VGA for as long as the object lives; the destructor
  // gives them back. The spy passes reads and writes on, so the code under test sees the ports
  // work as usual.
  explicit DacSpy(vpc::Machine& m) : m_(m) { m.map_ports(0x3C7, 0x3C9, this); }
  ~DacSpy() override { m_.map_ports(0x3C7, 0x3C9, &m_.vga); }
  std::uint8_t port_read(std::uint16_t p) override { return m_.vga.port_read(p); }
  void port_write(std::uint16_t p, std::uint8_t v) override {
    // The copy is taken before the write goes on, so it holds what the previous upload left.
    if (p == 0x3C8) before_upload.push_back(m_.vga.dac);
    m_.vga.port_write(p, v);
  }
  // What each upload left: the state before the next one, and the last.
  std::vector<vpc::DacTable> uploads() const {
    // The first copy predates the first upload and is dropped, and the present DAC stands in for
    // the result of the last one, so n uploads give n tables. At least one upload must have been
    // seen before this is called.
    std::vector<vpc::DacTable> u(before_upload.begin() + 1, before_upload.end());
    u.push_back(m_.vga.dac);
    return u;
  }
  std::vector<vpc::DacTable> before_upload;

 private:
  vpc::Machine& m_;
};

// Component i holds i % 64, so for the first 64 components the index is also the value. The
// percentage test uses this to pick a master value by its index.
Palette ramp() {
  Palette p;
  for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>(i % 64);
  return p;
}

vpc::DacTable as_dac(const Palette& p) {
  vpc::DacTable t;
  std::copy(p.begin(), p.end(), t.begin());
  return t;
}

using PaletteTest = MachineTest;

TEST_F(PaletteTest, PaletteFileGoesToTheDacInSixBits) {
  ScopedWorkDir dir;
  // The file holds 8-bit values and loading drops the two low bits: 3 becomes 0, 4 becomes 1, 0xFF
  // becomes 63 and 0x80 becomes 32. 4 + 764 bytes make the full 768.
  dir.write("QZ.PAL", std::string("\x00\x03\x04\xFF", 4) + std::string(764, '\x80'));
  load_palette("QZ.PAL");
  EXPECT_EQ(m().vga.dac[0], 0);
  EXPECT_EQ(m().vga.dac[1], 0);
  EXPECT_EQ(m().vga.dac[2], 1);
  EXPECT_EQ(m().vga.dac[3], 63);
  EXPECT_EQ(m().vga.dac[767], 32);
  // Short: zeros past its end. Missing: nothing, and the DAC stays.
  dir.write("SHORT.PAL", std::string(10, '\x40'));
  const auto short_pal = read_palette_file("SHORT.PAL");
  ASSERT_TRUE(short_pal);
  // Reading alone keeps the file's 8 bits: 0x40 stays 64 here, where load_palette would send 16 to
  // the DAC.
  EXPECT_EQ((*short_pal)[9], 0x40);
  EXPECT_EQ((*short_pal)[10], 0);
  EXPECT_EQ(read_palette_file("NONE.PAL"), nullptr);
  const auto before = m().vga.dac;
  load_palette("NONE.PAL");
  EXPECT_EQ(m().vga.dac, before);
  dir.write("BIG.DAT", std::string(100, '\0') + std::string(768, '\xFC'));
  // The palette starts 100 bytes into the file and is shifted right by 2, so 0xFC (252) arrives as
  // 63. A negative offset gives null.
  const auto at = read_palette_at("BIG.DAT", 100, 2);
  ASSERT_TRUE(at);
  EXPECT_EQ((*at)[0], 63);
  EXPECT_EQ(read_palette_at("BIG.DAT", -1, 2), nullptr);
}

TEST_F(PaletteTest, PercentScalesTheMasterPalette) {
  master_palette = ramp();
  struct Case {
    std::int16_t percent;
    int component;  // master value
    int want;
  };
  // The result is cut, not rounded: 50% of 63 is 31.5 and gives 31, 33% of 62 is 20.46 and gives
  // 20, and 50% of 1 gives 0.
  for (const Case c : {Case{0, 63, 0}, Case{100, 63, 63}, Case{100, 17, 17}, Case{50, 63, 31}, Case{50, 1, 0},
                       Case{33, 62, 20}}) {
    set_palette_percent(c.percent);
    EXPECT_EQ(m().vga.dac[c.component], c.want) << c.percent << "% of " << c.component;
  }
}

TEST_F(PaletteTest, FadesUploadOneHundredAndOnePalettes) {
  master_palette = ramp();
  {
    // The inner block ends the spy's life before the next one is made, so each records one fade
    // and the ports go back to the VGA in between.
    DacSpy spy(m());
    fade_in();
    const auto u = spy.uploads();
    // Percentages 0 to 100 with both ends included make 101 uploads. Both ends matter: a fade that
    // left one out would start or stop short of full black or the exact master palette.
    ASSERT_EQ(u.size(), 101u);
    EXPECT_EQ(u.front(), vpc::DacTable{});
    EXPECT_EQ(u.back(), as_dac(master_palette));
  }
  {
    DacSpy spy(m());
    fade_out();
    const auto u = spy.uploads();
    ASSERT_EQ(u.size(), 101u);
    EXPECT_EQ(u.front(), as_dac(master_palette));
    EXPECT_EQ(u.back(), vpc::DacTable{});
  }
}

TEST_F(PaletteTest, StepsMoveEachComponentOneUnit) {
  Palette p{};
  p[0] = 10;
  p[1] = 12;
  p[2] = 40;
  set_palette(p);
  // Each component moves by one towards its own target and then waits there: red goes 10, 11, 12,
  // 12 and green 12, 11, 10, 10, while blue is still on its way down from 40.
  const std::vector<std::array<int, 3>> want = {{11, 11, 39}, {12, 10, 38}, {12, 10, 37}};
  for (const auto& w : want) {
    fade_step_to_colour(12, 10, -5);
    EXPECT_EQ((std::array<int, 3>{m().vga.dac[0], m().vga.dac[1], m().vga.dac[2]}), w);
  }
  // A target equal to the DAC changes nothing.
  const auto now = m().vga.dac;
  Palette same;
  std::copy(now.begin(), now.end(), same.begin());
  fade_step_to_palette(same);
  EXPECT_EQ(m().vga.dac, now);
}

// Targets outside 0..63 are taken at the nearest end of the range: blue
// heading for -5 stops at 0 (it does not wrap to 63), and a fade toward
// (-5, -5, 100) arrives and stays.
TEST_F(PaletteTest, FadesTowardOutOfRangeTargetsArriveAtTheRangeEnd) {
  struct Case {
    std::array<std::uint8_t, 3> from;
    std::array<std::int16_t, 3> toward;
    int steps;  // until the DAC stands
    std::array<int, 3> end;
  };
  for (const Case& c : {Case{{10, 12, 40}, {12, 10, -5}, 40, {12, 10, 0}},
                        Case{{1, 0, 63}, {-5, -5, 100}, 1, {0, 0, 63}},
                        Case{{0, 0, 0}, {-1, 64, 300}, 63, {0, 63, 63}}}) {
    Palette p{};
    std::copy(c.from.begin(), c.from.end(), p.begin());
    set_palette(p);
    auto rgb = [this] { return std::array<int, 3>{m().vga.dac[0], m().vga.dac[1], m().vga.dac[2]}; };
    int steps = 0;
    // Counts the steps that changed something: the step that finds the DAC standing still breaks
    // out before it is counted. From 40 down to 0 that gives 40. The limit of 100 ends the loop if
    // the colour never settles.
    for (auto before = rgb(); steps < 100; ++steps) {
      fade_step_to_colour(c.toward[0], c.toward[1], c.toward[2]);
      if (rgb() == before) break;
      before = rgb();
    }
    EXPECT_EQ(steps, c.steps) << c.toward[2];
    EXPECT_EQ(rgb(), c.end) << c.toward[2];
  }
}

TEST_F(PaletteTest, SixtyThreeStepsReachAnyTarget) {
  black_palette();
  Palette target;
  // 37 is odd, so the values run through all of 0..63. Component 19, for one, gets 703 % 64 = 63,
  // the longest way from black.
  for (int i = 0; i < 768; ++i) target[i] = static_cast<std::uint8_t>((i * 37) % 64);
  for (int i = 0; i < 62; ++i) fade_step_to_palette(target);
  // After 62 steps such a component stands at 62, so the DAC must still differ; the 63rd step
  // completes it and a further one must not overshoot.
  EXPECT_NE(m().vga.dac, as_dac(target));
  fade_step_to_palette(target);
  EXPECT_EQ(m().vga.dac, as_dac(target));
  fade_step_to_palette(target);
  EXPECT_EQ(m().vga.dac, as_dac(target));
}

}  // namespace
