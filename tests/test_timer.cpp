// The music timer's countdown, busy flag and catch-up, and the clock tick.
#include "engine/sound/timer.h"
#include "flow/common/scene.h"
#include "pc/bios/bios.h"
#include "tests/support.h"

namespace {

// A stand-in for the sequencer: records when it ran and what it returns.
struct StandIn {
  std::vector<int> calls;   // interrupt numbers at which the callback ran
  int interrupt = 0;        // interrupts so far
  std::uint16_t result = 5;
  int nested = 0;           // interrupts that arrive while its first call runs
  int restart_at = -1;      // call index that sets the countdown to 10
} stand_in;

std::uint16_t stand_in_tick() {
  const int call = static_cast<int>(stand_in.calls.size());
  stand_in.calls.push_back(stand_in.interrupt);
  if (call == stand_in.restart_at) timer_set_countdown(10);
  for (int i = 0; call == 0 && i < stand_in.nested; ++i) {
    ++stand_in.interrupt;
    timer_interrupt();  // a timer interrupt during the callback
  }
  return stand_in.result;
}

class TimerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    stand_in = StandIn{};
    timer_callback = stand_in_tick;
    timer_install();
    // The tests deliver the timer interrupts themselves.
    port_out(0x21, port_in(0x21) | 0x01);
  }
  void TearDown() override {
    timer_remove();
    timer_callback = music_tick_default;
    MachineTest::TearDown();
  }
  void interrupts(int n) {
    for (int i = 0; i < n; ++i) {
      ++stand_in.interrupt;
      timer_interrupt();
    }
  }
  std::uint16_t (*music_tick_default)() = timer_callback;
};

TEST_F(TimerTest, CallbackCatchesUpOnInterruptsThatCameWhileItRan) {
  struct Case {
    std::uint16_t result;
    int nested;
    int restart_at;
    std::vector<int> calls;  // interrupt numbers of the first three callbacks
  };
  const Case cases[] = {
      {5, 0, -1, {1, 6, 11}},    // d interrupts apart
      {5, 2, -1, {1, 6, 11}},    // the k that came during the call count toward d
      {3, 3, -1, {1, 4, 7}},     // k = d: again at once
      {2, 5, -1, {1, 6, 8}},     // k > d: again at once, the surplus forgotten
      {5, 2, 0, {1, 16, 21}},    // restarted inside: 10 + d - k after it
      {5, 12, 0, {1, 16, 21}},   // the countdown passes 0 during the call: busy, no nesting
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d=" << c.result << " k=" << c.nested);
    stand_in = StandIn{};
    stand_in.result = c.result;
    stand_in.nested = c.nested;
    stand_in.restart_at = c.restart_at;
    timer_set_countdown(1);
    while (stand_in.calls.size() < 3) interrupts(1);
    EXPECT_EQ(std::vector<int>(stand_in.calls.begin(), stand_in.calls.begin() + 3), c.calls);
    EXPECT_EQ(timer_busy, 0);
  }
}

TEST_F(TimerTest, NoSongStartedWaits65536Interrupts) {
  timer_countdown = 0;
  interrupts(65535);
  EXPECT_TRUE(stand_in.calls.empty());
  interrupts(1);
  EXPECT_EQ(stand_in.calls.size(), 1u);
}

TEST_F(TimerTest, BiosGetsDOfEvery65536InputClocks) {
  for (const std::uint16_t d : {std::uint16_t{0}, std::uint16_t{0x8000}, std::uint16_t{1193}, std::uint16_t{40000}}) {
    SCOPED_TRACE(d);
    timer_set_rate(d);
    timer_set_countdown(30000);
    timer_accumulator = 0;
    const std::uint32_t before = vpc::bda_dword(m(), vpc::kBdaTimerTicks);
    const int n = 1000;
    interrupts(n);
    const std::uint32_t want = d == 0 ? n : static_cast<std::uint32_t>((std::uint64_t{n} * d) >> 16);
    EXPECT_EQ(vpc::bda_dword(m(), vpc::kBdaTimerTicks) - before, want);
  }
}

// Which interrupts reach the BIOS: exactly those in which the running
// 16-bit sum of the divisor carries (catches bios-chain-at-ffff: a sum of
// FFFFh has not carried).
TEST_F(TimerTest, TheBiosGetsTheInterruptsInWhichTheSumCarries) {
  for (const std::uint16_t d : {std::uint16_t{1}, std::uint16_t{0xFFFF}, std::uint16_t{0x8001}, std::uint16_t{3}}) {
    SCOPED_TRACE(d);
    timer_set_rate(d);
    timer_set_countdown(0x7FFF);
    timer_accumulator = 0;
    std::uint32_t sum = 0;
    std::vector<int> want, got;
    for (int i = 1; i <= 65536; ++i) {
      sum += d;
      if (sum > 0xFFFF) want.push_back(i);
      sum &= 0xFFFF;
      const std::uint32_t before = vpc::bda_dword(m(), vpc::kBdaTimerTicks);
      interrupts(1);
      if (vpc::bda_dword(m(), vpc::kBdaTimerTicks) != before) got.push_back(i);
    }
    EXPECT_EQ(got.size(), d);  // d of every 65536
    EXPECT_TRUE(got == want) << "first at " << (got.empty() ? 0 : got[0]) << ", wanted at "
                             << (want.empty() ? 0 : want[0]);
  }
}

TEST_F(TimerTest, RealInterruptsAtTheSetRate) {
  port_out(0x21, port_in(0x21) & 0xFE);
  timer_set_rate(1193);  // 1000 Hz
  stand_in.result = 100;
  timer_set_countdown(100);
  run_for(vpc::kSecond + vpc::kMillisecond);
  EXPECT_EQ(stand_in.calls.size(), 10u);
  // And the BIOS clock kept its 18.2 Hz.
  EXPECT_NEAR(vpc::bda_dword(m(), vpc::kBdaTimerTicks), 18, 1);
}

using ClockTest = MachineTest;

TEST_F(ClockTest, TicksAt256HzAndKeepsCountingAcrossReinstall) {
  clock_install();
  const std::uint32_t t0 = tick_count, a0 = aux_ticks_3;
  run_for(vpc::kSecond);
  EXPECT_NEAR(static_cast<double>(tick_count - t0), 256, 1);
  EXPECT_EQ(aux_ticks_3 - a0, tick_count - t0);
  clock_remove();
  EXPECT_EQ(m().vector(0x70), vpc::bios_rtc_isr);
  EXPECT_EQ(m().pic.slave.imr & 1, 1);
  const std::uint32_t stopped = tick_count;
  run_for(vpc::kSecond);
  EXPECT_EQ(tick_count, stopped);
  clock_install();
  run_for(vpc::kSecond / 2);
  EXPECT_NEAR(static_cast<double>(tick_count - stopped), 128, 1);
  clock_remove();
}

TEST_F(ClockTest, SixteenTickFrameLasts62AndAHalfMilliseconds) {
  clock_install();
  frame_period = 16;
  tick_count = 0;
  wait_frame();  // align to a tick
  const vpc::Time t0 = m().now();
  wait_frame();
  EXPECT_NEAR(static_cast<double>(m().now() - t0), 62.5e6, 0.05e6);
  EXPECT_EQ(tick_count, 0u);
  clock_remove();
}

}  // namespace
