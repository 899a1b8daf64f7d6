// The keyboard module on the real path: scan code bytes into the
// controller, the installed handler, the BIOS handler it chains to.
#include <cstring>

#include "engine/input/keyboard.h"
#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "host/input/key_feed.h"
#include "host/input/key_script.h"
#include "tests/support.h"

namespace {

class KeyboardTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    keyboard_install();
    std::memset(key_up, 0, sizeof(KeyTable));
  }
  void TearDown() override {
    keyboard_remove();
    MachineTest::TearDown();
  }
  void send(std::initializer_list<std::uint8_t> bytes) {
    for (auto b : bytes) m().keyboard.send(b);
    run_for(bytes.size() * 2 * vpc::kMillisecond);
  }
};

TEST_F(KeyboardTest, HeldKeyLatchesOnceAndAutoRepeatChangesNothing) {
  send({0x1E});  // 'a' down
  EXPECT_EQ(key_down[0x1E], 1);
  EXPECT_EQ(key_hit[0x1E], 1);
  EXPECT_EQ(last_key, 0x1E);
  EXPECT_EQ(bios_key_peek(), 0x1E61);
  // The keyboard repeats the make code; only the BIOS sees it.
  key_hit[0x1E] = 0;
  last_key = 0;
  bios_key_flush();
  send({0x1E});
  EXPECT_EQ(key_hit[0x1E], 0);
  EXPECT_EQ(last_key, 0);
  EXPECT_EQ(bios_key_peek(), 0x1E61);
}

TEST_F(KeyboardTest, ReleaseSetsKeyUpAndEmptiesTheBiosBuffer) {
  send({0x2A, 0x1E});  // shift, 'A'
  EXPECT_EQ(bios_key_peek(), 0x1E41);
  send({0x9E});
  EXPECT_EQ(key_down[0x1E], 0);
  EXPECT_EQ(key_up[0x1E], 1);
  EXPECT_EQ(key_hit[0x1E], 1);
  EXPECT_EQ(last_key, 0x1E);
  EXPECT_EQ(bios_key_peek(), 0);  // nobody read the key; the release took it away
  EXPECT_EQ(key_down[0x2A], 1);
}

// The peek reads two bytes at the head, both inside the BIOS data area,
// wherever a stray head points.
TEST_F(KeyboardTest, PeekReadsInsideTheBiosDataAreaForAnyHead) {
  std::uint8_t* bda = bios_data_area();
  bda[0x1C] = 0x20;
  bda[0x1A] = 0xFF;
  bda[0xFF] = 0x61;
  bda[0x00] = 0x1E;
  EXPECT_EQ(bios_key_peek(), 0x1E61);
  bios_key_flush();
}

TEST_F(KeyboardTest, EscapeStaysLatchedUntilTheTablesAreCleared) {
  send({0x01, 0x81});
  EXPECT_EQ(key_hit[kScanEsc], 1);
  EXPECT_EQ(key_down[kScanEsc], 0);
  keyboard_reset();
  EXPECT_EQ(key_hit[kScanEsc], 0);
  EXPECT_EQ(key_up[kScanEsc], 1);  // nothing clears key_up
}

TEST_F(KeyboardTest, ExtendedKeyLandsOnTheBaseEntryAndThePrefixCountsAsARelease) {
  send({0xE0, 0x48});  // grey cursor up
  EXPECT_EQ(key_down[0x48], 1);
  EXPECT_EQ(key_hit[0x48], 1);
  EXPECT_EQ(key_up[0x60], 1);
  EXPECT_EQ(bios_key_peek(), 0x48E0);
}

TEST_F(KeyboardTest, ShiftAloneGivesNoBiosCode) {
  send({0x1D, 0x38, 0x2A});
  EXPECT_EQ(bios_key_peek(), 0);
  EXPECT_EQ(last_key, 0x2A);
}

TEST_F(KeyboardTest, WaitIgnoresACodeAlreadyWaiting) {
  send({0x1E});  // 'a' waits in the buffer
  ASSERT_NE(bios_key_peek(), 0);
  const vpc::Time t0 = m().now();
  auto events = vpc::parse_key_script("0.05 press b")->events;
  events[0].at += t0;
  vpc::KeyScript later(m(), events);
  m().add_timed(&later);
  EXPECT_EQ(bios_key_wait(), 0x3062);
  EXPECT_GE(m().now(), t0 + 50 * vpc::kMillisecond);
  EXPECT_EQ(bios_key_peek(), 0);  // flushed after
  m().remove_timed(&later);
}

TEST_F(KeyboardTest, RemoveRestoresTheBiosHandler) {
  EXPECT_EQ(get_vector(0x09), keyboard_isr);
  keyboard_remove();
  EXPECT_EQ(get_vector(0x09), vpc::bios_keyboard_isr);
  send({0x1E});
  EXPECT_EQ(key_hit[0x1E], 0);  // the tables no longer follow the keys
  EXPECT_EQ(bios_key_peek(), 0x1E61);
  keyboard_install();
}

TEST_F(KeyboardTest, CtrlCAndCtrlBreakDoNotEndTheProgram) {
  // Ctrl-C reaches DOS as a character; Ctrl-Break through the BIOS.
  send({0x1D, 0x2E});
  EXPECT_EQ(bios_key_peek(), 0x2E03);
  vpc::dos_key_waiting();
  send({0xE0, 0x46});
  vpc::dos_key_waiting();
  EXPECT_FALSE(m().quit_requested());
  // Removal leaves vector 23h on the empty handler: still no effect.
  keyboard_remove();
  send({0x2E});
  vpc::dos_key_waiting();
  EXPECT_FALSE(m().quit_requested());
  keyboard_install();
}

TEST(KeyboardWithoutHandler, CtrlCEndsAProgramThatDidNotTakeItOver) {
  vpc::Machine machine;
  vpc::ProgramRun run(machine);
  bool shut_down = false, went_on = false;
  const int status = run.run(
      [&] {
        for (std::uint8_t b : {0x1D, 0x2E}) machine.keyboard.send(b);
        for (int i = 0; i < 100; ++i) machine.idle();
        // DOS's handler asks for the end; the next safe point carries it out.
        vpc::dos_key_waiting();
        went_on = true;
        return 3;
      },
      [&] { shut_down = true; });
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(shut_down);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(machine.quit_requested());
}

}  // namespace

namespace {

// The prologue looks for a key once in 82 ms, and the handler forgets keys
// on their release: a 5 ms tap must still be there when it looks, unless
// exact host timing was asked for.
TEST_F(KeyboardTest, AQuickTapWaitsForTheProgramUnlessExactTimingIsAsked) {
  const vpc::KeyInfo a = *vpc::find_key("a");
  for (const bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "exact" : "held back");
    vpc::KeyFeed feed(m(), exact);
    m().add_timed(&feed);
    const vpc::Time t0 = m().now();
    feed.press(a);
    run_for(5 * vpc::kMillisecond);
    feed.release(a);
    run_for(77 * vpc::kMillisecond);  // the frame's end, when the program looks
    EXPECT_EQ(bios_key_peek() != 0, !exact);
    EXPECT_EQ(key_down[0x1E], exact ? 0 : 1);
    run_for(30 * vpc::kMillisecond);
    EXPECT_EQ(bios_key_peek(), 0);  // released by now either way
    EXPECT_EQ(key_down[0x1E], 0);
    EXPECT_GE(m().now() - t0, vpc::KeyFeed::kMinimumPress);
    m().remove_timed(&feed);
    bios_key_flush();
  }
}

}  // namespace
