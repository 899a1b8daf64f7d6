// The devices of the virtual PC, driven through their ports.
#include <vector>

#include "pc/pc.h"
#include "tests/support.h"

using vpc::kMillisecond;
using vpc::kSecond;

using DeviceTest = MachineTest;

TEST_F(DeviceTest, DacWritesAdvanceThroughEntriesAndReadBack) {
  port_out(0x3C8, 254);
  // The DAC takes three writes per entry in the order red, green, blue, so these nine fill three
  // entries: 254 gets 1, 2, 3, then 255 gets 0x7F, 0xC5, 6, and entry 0 gets 7, 8, 9.
  for (int v : {1, 2, 3, 0x7F, 0xC5, 6, 7, 8, 9}) port_out(0x3C9, static_cast<std::uint8_t>(v));  // wraps to entry 0
  EXPECT_EQ(m().vga.dac[254 * 3], 1);
  EXPECT_EQ(m().vga.dac[255 * 3], 0x3F);      // 6 bits kept
  EXPECT_EQ(m().vga.dac[255 * 3 + 1], 0x05);
  EXPECT_EQ(m().vga.dac[0], 7);               // the index wrapped past 255
  // Reading has its own index port. Six reads run from entry 255 into entry 0 and return the
  // stored 6-bit values, so 0xC5 comes back as 0x05.
  port_out(0x3C7, 255);
  std::vector<int> back;
  for (int i = 0; i < 6; ++i) back.push_back(port_in(0x3C9));
  EXPECT_EQ(back, (std::vector<int>{0x3F, 0x05, 6, 7, 8, 9}));
  // A new index restarts at red.
  port_out(0x3C8, 10);
  port_out(0x3C9, 11);
  port_out(0x3C8, 10);
  // Only red was written before the index was set again, so 12 must land on red at 10 * 3 = 30,
  // not on green at 31.
  port_out(0x3C9, 12);
  EXPECT_EQ(m().vga.dac[30], 12);
}

TEST_F(DeviceTest, InputStatusShowsRetraceSeventyTimesASecond) {
  int retraces = 0;
  bool in_retrace = false;
  const vpc::Time end = m().now() + kSecond;
  // Nothing in the body moves the clock except the port read, so the loop ends only because each
  // access costs virtual time.
  while (m().now() < end) {
    const bool r = port_in(0x3DA) & 0x08;
    // Many reads fall within one retrace, so only the change from off to on counts.
    if (r && !in_retrace) ++retraces;
    in_retrace = r;
  }
  EXPECT_EQ(retraces, 70);
}

TEST_F(DeviceTest, RefreshToggleFlipsAbout65536TimesASecond) {
  int flips = 0;
  bool last = port_in(0x61) & 0x10;
  const vpc::Time end = m().now() + 10 * kMillisecond;
  while (m().now() < end) {
    const bool b = port_in(0x61) & 0x10;
    flips += b != last;
    last = b;
  }
  // 65536 flips a second over 10 ms give 655.36.
  EXPECT_NEAR(flips, 655, 2);
}

namespace {
int irq0_count = 0;
void count_irq0() {
  ++irq0_count;
  port_out(0x20, 0x20);
}
int irq8_count = 0;
bool rearm = true;
void count_irq8() {
  ++irq8_count;
  // Reading register C clears the RTC's interrupt flags. Until that happens the clock raises no
  // further request.
  if (rearm) {
    port_out(0x70, 0x0C);
    port_in(0x71);
  }
  // IRQ 8 comes in on the second PIC, which is cascaded through the first, so both need an end of
  // interrupt.
  port_out(0xA0, 0x20);
  port_out(0x20, 0x20);
}
}  // namespace

TEST_F(DeviceTest, PitRateFollowsTheDivisor) {
  set_vector(0x08, count_irq0);
  struct Case {
    std::uint16_t divisor;
    int per_second;
  };
  // Below 24 input clocks (the FM chip's sample rate, 49716 Hz) the machine
  // serves no faster.
  for (const Case c : {Case{0, 18}, Case{0x8000, 36}, Case{11932, 100}, Case{1193, 1000}, Case{25, 47727},
                       Case{24, 49716}, Case{2, 49716}, Case{1, 49716}}) {
    port_out(0x43, 0x36);
    port_out(0x40, static_cast<std::uint8_t>(c.divisor));
    port_out(0x40, static_cast<std::uint8_t>(c.divisor >> 8));
    irq0_count = 0;
    run_for(kSecond);
    EXPECT_NEAR(irq0_count, c.per_second, 1) << "divisor " << c.divisor;
  }
}

TEST_F(DeviceTest, RtcPeriodicInterruptAtTheRateOfRegisterAAndOnlyWhenRearmed) {
  set_vector(0x70, count_irq8);
  port_out(0xA1, port_in(0xA1) & 0xFE);
  struct Case {
    std::uint8_t reg_a;
    int per_second;
  };
  // The low four bits n of register A give 32768 >> (n - 1) interrupts a second: 8 gives 256, 6
  // gives 1024, 15 gives 2, and 0 turns them off.
  for (const Case c : {Case{0x28, 256}, Case{0x26, 1024}, Case{0x2F, 2}, Case{0x20, 0}}) {
    port_out(0x70, 0x0A);
    port_out(0x71, c.reg_a);
    port_out(0x70, 0x0B);
    port_out(0x71, 0x42);
    irq8_count = 0;
    run_for(kSecond);
    EXPECT_NEAR(irq8_count, c.per_second, 1) << "register A " << int(c.reg_a);
  }
  // Without register B bit 6 nothing comes.
  port_out(0x70, 0x0A);
  port_out(0x71, 0x28);
  port_out(0x70, 0x0B);
  port_out(0x71, 0x02);
  irq8_count = 0;
  run_for(kSecond);
  EXPECT_EQ(irq8_count, 0);
  // A handler that never reads register C gets one interrupt and no more.
  rearm = false;
  port_out(0x70, 0x0B);
  port_out(0x71, 0x42);
  run_for(kSecond);
  EXPECT_EQ(irq8_count, 1);
  port_out(0x70, 0x0C);
  // Bit 7 (request) and bit 6 (periodic) are still set from the unread interrupt. This read clears
  // them, so the next tick, due within 4 ms at 256 Hz, brings exactly one more.
  EXPECT_EQ(port_in(0x71) & 0xC0, 0xC0);
  run_for(10 * kMillisecond);
  EXPECT_EQ(irq8_count, 2);
  rearm = true;
}

namespace {

// A device whose one event is at a chosen time: a bare core's idle() goes
// straight there.
struct Alarm : vpc::TimedDevice {
  vpc::Time at;
  explicit Alarm(vpc::Time t) : at(t) {}
  vpc::Time next_event() const override { return at; }
  void on_event(vpc::Time) override { at = vpc::kNever; }
};

std::uint8_t cmos(int index) {
  port_out(0x70, static_cast<std::uint8_t>(index));
  return port_in(0x71);
}

}  // namespace

// On the virtual clock the clock chip's date is machine time since
// midnight, 1 January 1995 (a Sunday), whenever the run is made: across a
// month's end, a year's and a leap day.
TEST(RtcDate, VirtualTimeCountsFromTheFixedPowerOnDate) {
  constexpr vpc::Time kDay = 86400 * kSecond;
  struct Case {
    vpc::Time at;
    vpc::LocalTime shows;
  };
  const Case cases[] = {
      {0, {1995, 1, 1, 0, 0, 0, 0}},
      {kDay + 3723 * kSecond + 999 * kMillisecond, {1995, 1, 2, 1, 2, 3, 1}},
      {59 * kDay, {1995, 3, 1, 0, 0, 0, 3}},
      {365 * kDay - kSecond, {1995, 12, 31, 23, 59, 59, 0}},
      {(365 + 59) * kDay, {1996, 2, 29, 0, 0, 0, 4}},
  };
  for (const Case& c : cases) {
    vpc::Core core;
    Alarm alarm(c.at);
    core.add_timed(&alarm);
    core.idle();
    ASSERT_EQ(core.now(), c.at);
    const vpc::LocalTime t = core.time_of_day();
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.weekday}),
              std::vector<int>({c.shows.year, c.shows.month, c.shows.day, c.shows.hour, c.shows.minute,
                                c.shows.second, c.shows.weekday}))
        << "at " << c.at / kSecond << " s";
  }
}

// The registers in BCD as the BIOS sets the chip up; on the real clock the
// host's calendar, where it has one.
TEST_F(DeviceTest, RtcTimeRegistersShowTheMachinesDateOrTheHosts) {
  const std::vector<int> registers = {0x00, 0x02, 0x04, 0x06, 0x07, 0x08, 0x09, 0x32};
  auto read_all = [&] {
    std::vector<int> v;
    for (const int r : registers) v.push_back(cmos(r));
    return v;
  };
  EXPECT_EQ(read_all(), std::vector<int>({0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x95, 0x19}));

  struct Calendar : vpc::Host {
    std::optional<vpc::LocalTime> local_time() const override { return vpc::LocalTime{2031, 12, 24, 18, 45, 7, 3}; }
  } host;
  vpc::Machine real(vpc::ClockMode::real);
  vpc::ProgramRun run_real(real, &host);
  EXPECT_EQ(read_all(), std::vector<int>({0x07, 0x45, 0x18, 0x04, 0x24, 0x12, 0x31, 0x20}));
}

namespace {
std::vector<std::string> order;
void slow_timer_enables_interrupts() {
  order.push_back("timer in");
  port_out(0x20, 0x20);
  // The end of interrupt has to come before this, or the keyboard's lower-priority line would
  // still be held back.
  interrupts_enable();
  // Long enough for the keyboard's request to come in.
  for (int i = 0; i < 2000 && order.size() < 2; ++i) port_in(0x80);
  order.push_back("timer out");
}
void slow_timer_keeps_interrupts_off() {
  order.push_back("timer in");
  for (int i = 0; i < 2000; ++i) port_in(0x80);
  port_out(0x20, 0x20);
  order.push_back("timer out");
}
void keyboard_handler() {
  order.push_back("keyboard");
  port_in(0x60);
  port_out(0x20, 0x20);
}
}  // namespace

TEST_F(DeviceTest, HandlerThatEnablesInterruptsCanBeInterrupted) {
  for (const bool enables : {true, false}) {
    SCOPED_TRACE(enables ? "enables" : "keeps them off");
    MachineTest::TearDown();
    MachineTest::SetUp();
    order.clear();
    set_vector(0x08, enables ? slow_timer_enables_interrupts : slow_timer_keeps_interrupts_off);
    set_vector(0x09, keyboard_handler);
    m().keyboard.send(0x1E);
    // Both requests come up together; the timer (IRQ 0) is served first.
    m().pic.raise(0);
    run_for(5 * kMillisecond);  // the slow handler takes 2 ms
    const std::vector<std::string> want_nested = {"timer in", "keyboard", "timer out"};
    const std::vector<std::string> want_serial = {"timer in", "timer out", "keyboard"};
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3), enables ? want_nested : want_serial);
  }
}

TEST_F(DeviceTest, MaskedLineWaitsAndLowerPriorityWaitsForEndOfInterrupt) {
  order.clear();
  set_vector(0x09, keyboard_handler);
  port_out(0x21, port_in(0x21) | 0x02);  // mask IRQ 1
  m().keyboard.send(0x1E);
  run_for(10 * kMillisecond);
  EXPECT_TRUE(order.empty());
  port_out(0x21, port_in(0x21) & 0xFD);
  // No time is run after the unmasking: the port write itself is enough for the waiting request to
  // be taken.
  EXPECT_EQ(order, std::vector<std::string>{"keyboard"});
  // The PIC reports what is in service until the end of interrupt.
  m().pic.raise(1);
  EXPECT_EQ(m().pic.acknowledge(), 0x09);
  m().pic.raise(1);
  EXPECT_FALSE(m().pic.deliverable());
  port_out(0x20, 0x0B);  // OCW3: read the in-service register
  EXPECT_EQ(port_in(0x20), 0x02);
  port_out(0x20, 0x20);  // the waiting request is taken right after
  EXPECT_EQ(order, (std::vector<std::string>{"keyboard", "keyboard"}));
}
