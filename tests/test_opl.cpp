// The OPL2 driver at the port level, on the virtual PC's AdLib card.
#include "engine/sound/opl.h"
#include "tests/sound_support.h"
#include "tests/support.h"

namespace {

class OplTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    rec = std::make_unique<OplRecorder>(m(), true);
    opl_init(0x388);
    rec->writes.clear();
  }
  void TearDown() override {
    rec.reset();
    MachineTest::TearDown();
  }
  std::unique_ptr<OplRecorder> rec;
};

TEST_F(OplTest, EachWriteWaitsSixAndThirtyFiveStatusReads) {
  rec->read_counts.clear();
  rec->reads_since_write = 0;
  opl_write(0x20, 1);
  opl_write(0x21, 2);
  EXPECT_EQ(rec->read_counts, (std::vector<int>{0, 6, 35, 6}));
  EXPECT_EQ(rec->reads_since_write, 35);
}

TEST_F(OplTest, DetectionFindsTheCardByItsTimerAndNothingWithoutIt) {
  EXPECT_EQ(opl_detect(), 1);
  EXPECT_EQ(rec->writes, (std::vector<std::pair<int, int>>{{4, 0x60}, {4, 0x80}, {2, 0xFF}, {4, 0x21}, {4, 0x60}, {4, 0x80}}));
  rec.reset();
  rec = std::make_unique<OplRecorder>(m(), false);
  EXPECT_EQ(opl_init(0x388), 0);
  EXPECT_EQ(m().opl_card.status() & 0xE0, 0);
}

TEST_F(OplTest, ResetClearsEveryRegisterThenSetsUpMelodicMode) {
  opl_reset();
  ASSERT_GE(rec->writes.size(), 246u);
  for (int r = 1; r <= 245; ++r) ASSERT_EQ(rec->writes[r - 1], std::make_pair(r, 0));
  EXPECT_EQ(rec->writes[245], std::make_pair(4, 6));
  EXPECT_EQ(voice_count, 9);
  EXPECT_EQ(wave_select, 0x20);
  EXPECT_EQ(rec->last(1), 0x20);
  EXPECT_EQ(bend_range, 1);
  EXPECT_EQ(rec->last(0xBD), 0);
}

TEST_F(OplTest, NotesWriteTheirFrequencyAndKey) {
  struct Case {
    int note;
    int a0, b0;  // written for voice 0
  };
  const Case cases[] = {
      {69, 580 & 0xFF, 0x20 | (4 << 2) | (580 >> 8)},  // 440 Hz
      {12, 345 & 0xFF, 0x20 | (0 << 2) | (345 >> 8)},  // octave 0 halved into block 0
      {5, 345 & 0xFF, 0x20 | (345 >> 8)},              // below 12: the lowest pitch
      {127, -1, -1},                                   // clamped to the top, still a valid write
  };
  for (const Case& c : cases) {
    rec->writes.clear();
    opl_note_on(0, static_cast<std::uint16_t>(c.note));
    if (c.a0 >= 0) {
      EXPECT_EQ(rec->last(0xA0), c.a0) << c.note;
      EXPECT_EQ(rec->last(0xB0), c.b0) << c.note;
    }
    EXPECT_EQ(rec->count(0xB0), 1);
  }
  opl_note_off(0);
  EXPECT_EQ(rec->last(0xB0) & 0x20, 0);
  // A new note on a sounding voice keeps the key bit: no new attack.
  opl_note_on(1, 60);
  opl_note_on(1, 64);
  EXPECT_EQ(rec->last(0xB1) & 0x20, 0x20);
  EXPECT_EQ(rec->count(0xB1), 2);
}

TEST_F(OplTest, VolumesScaleCarriersAndClamp) {
  opl_set_volume(3, 200);
  EXPECT_EQ(voice_volume[3], 127);
  // Voice 0's carrier is slot 3 (offset 3): total level 0, key scale 0.
  opl_set_volume(0, 0);
  EXPECT_EQ(rec->last(0x43), 63);
  opl_set_volume(0, 127);
  EXPECT_EQ(rec->last(0x43), 0);
  opl_set_volume(0, 64);
  EXPECT_EQ(rec->last(0x43), 63 - ((63 * 64 + 64) >> 7));
  // The modulator of an FM pair keeps its level: default total level 15, scale 1.
  EXPECT_EQ(rec->last(0x40), 15 | (1 << 6));
  rec->writes.clear();
  std::uint16_t timbre[28] = {};
  opl_set_timbre(9, timbre);  // no voice 9 in melodic mode
  opl_set_volume(9, 10);
  EXPECT_TRUE(rec->writes.empty());
}

// A timbre's parameters reach their registers shifted as they stand:
// in-range values fill their fields, a value too big for its field carries
// into the neighbouring bits of the same register.
TEST_F(OplTest, TimbreBytesGoToTheirRegistersAsTheyStand) {
  struct Case {
    std::uint16_t multiplier, feedback, decay, release;
    int r20, rc0, r60, r80;  // modulator of voice 0: offset 0
  };
  const Case cases[] = {
      {0x05, 0x03, 0x02, 0x04, 0x05, (3 << 1) | 1, 0x42, 0x44},
      {0x1F, 0x0F, 0x1A, 0x13, 0x1F, 0x1F, 0x5A, 0x53},  // spills: KSR, FM bits, attack, sustain
  };
  for (const Case& c : cases) {
    std::uint16_t timbre[28] = {};
    timbre[1] = c.multiplier;
    timbre[2] = c.feedback;
    timbre[3] = 4;  // attack
    timbre[4] = 4;  // sustain level
    timbre[6] = c.decay;
    timbre[7] = c.release;
    rec->writes.clear();
    opl_set_timbre(0, timbre);
    EXPECT_EQ(rec->last(0x20), c.r20) << c.multiplier;
    EXPECT_EQ(rec->last(0xC0), c.rc0) << c.feedback;
    EXPECT_EQ(rec->last(0x60), c.r60) << c.decay;
    EXPECT_EQ(rec->last(0x80), c.r80) << c.release;
  }
}

TEST_F(OplTest, DrumsInPercussiveMode) {
  opl_set_mode(1);
  EXPECT_EQ(voice_count, 11);
  EXPECT_EQ(rec->last(0xBD), 0x20);
  rec->writes.clear();
  opl_note_on(8, 50);  // tom-tom: itself and the snare 7 above
  EXPECT_EQ(voice_note[8], 38);
  EXPECT_EQ(voice_note[7], 45);
  EXPECT_EQ(rec->count(0xA8), 1);
  EXPECT_EQ(rec->count(0xA7), 1);
  EXPECT_EQ(rec->last(0xBD), 0x20 | 0x04);
  rec->writes.clear();
  opl_note_on(8, 50);  // same note: no retuning, the bit written again
  EXPECT_EQ(rec->count(0xA8), 0);
  EXPECT_EQ(rec->writes, (std::vector<std::pair<int, int>>{{0xBD, 0x24}}));
  opl_note_off(8);
  EXPECT_EQ(rec->last(0xBD), 0x20);
  rec->writes.clear();
  opl_set_pitch(8, 0x3000);  // no pitch for the tom-tom here
  EXPECT_TRUE(rec->writes.empty());
  opl_set_bend_range(0);
  EXPECT_EQ(bend_range, 1);
  opl_set_bend_range(20);
  EXPECT_EQ(bend_range, 12);
  opl_set_mode(0);
}

}  // namespace
