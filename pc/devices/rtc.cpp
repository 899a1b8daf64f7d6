/*
 * Answers the clock chip's index and data ports and raises its periodic interrupt. Writing
 * register A or B works out the next edge and has the core reschedule; on_event() then raises the
 * line and moves on one period. The program must read register C in its handler, or no further
 * interrupt is raised.
 */
#include "pc/devices/rtc.h"

#include "pc/core/core.h"

namespace vpc {

namespace {
constexpr std::int64_t kRtcHz = 32768;
constexpr int kRegA = 0x0A, kRegB = 0x0B, kRegC = 0x0C, kRegD = 0x0D;
constexpr std::uint8_t kPeriodicEnable = 0x40;
constexpr std::uint8_t kIrqFlag = 0x80, kPeriodicFlag = 0x40;

std::uint8_t bcd(int v) { return static_cast<std::uint8_t>(((v / 10) << 4) | (v % 10)); }
}  // namespace

Rtc::Rtc(Core& core, IrqLine irq8) : core_(core), irq_(irq8) {
  ram_[kRegA] = 0x26;  // 32.768 kHz time base, 1024 Hz: the BIOS setting
  ram_[kRegB] = 0x02;  // 24-hour mode, BCD, no interrupts
  ram_[kRegD] = 0x80;  // battery good
}

void Rtc::attach() {
  core_.map_ports(0x70, 0x71, this);
  core_.add_timed(this);
}

std::int64_t Rtc::period_clocks() const {
  const int rate = ram_[kRegA] & 0x0F;
  if (rate == 0) return 0;
  // Rate 1 gives 128 clocks (256 Hz) and rate 2 gives 256 (128 Hz); the BIOS rate 6 takes the line
  // below, 32 clocks or 1024 Hz.
  if (rate <= 2) return std::int64_t{1} << (rate + 6);  // 256 and 128 Hz
  return std::int64_t{1} << (rate - 1);
}

double Rtc::periodic_rate() const {
  const auto p = period_clocks();
  return p ? double(kRtcHz) / double(p) : 0.0;
}

void Rtc::schedule_from(Time t) {
  const auto p = period_clocks();
  if (!(ram_[kRegB] & kPeriodicEnable) || p == 0) {
    next_ = kNever;
  } else {
    // The divider chain runs from power-on; the next edge after t.
    period_index_ = static_cast<std::int64_t>(static_cast<__int128>(t) * kRtcHz / (p * kSecond)) + 1;
    next_ = tick_time(0, period_index_, p, kRtcHz);
  }
  core_.reschedule();
}

void Rtc::on_event(Time) {
  // The flag stays up until register C is read; until then no new edge.
  if (!(ram_[kRegC] & kIrqFlag)) {
    ram_[kRegC] = kIrqFlag | kPeriodicFlag;
    irq_.raise();
  }
  // The edge moves on even when its interrupt was dropped; otherwise it would stay due and the
  // core's event loop would not end.
  ++period_index_;
  next_ = tick_time(0, period_index_, period_clocks(), kRtcHz);
}

void Rtc::fill_time_registers() {
  const LocalTime tm = core_.time_of_day();
  const bool binary = ram_[kRegB] & 0x04;
  auto enc = [binary](int v) { return binary ? static_cast<std::uint8_t>(v) : bcd(v); };
  // Refilled from the core's clock on each time read, so a value the program wrote here does not
  // last.
  ram_[0] = enc(tm.second);
  ram_[2] = enc(tm.minute);
  ram_[4] = enc(tm.hour);
  ram_[6] = enc(tm.weekday + 1);
  ram_[7] = enc(tm.day);
  ram_[8] = enc(tm.month);
  // 1995 is split into 95 here and 19 in register 32h.
  ram_[9] = enc(tm.year % 100);
  ram_[0x32] = enc(tm.year / 100);
}

std::uint8_t Rtc::port_read(std::uint16_t port) {
  if (port == 0x70) return 0xFF;
  const int i = index_ & 0x7F;
  if (i == kRegC) {
    const std::uint8_t flags = ram_[kRegC];
    // Reading clears the flags, which lets the next edge interrupt again.
    ram_[kRegC] = 0;
    return flags;
  }
  if (i <= 9 || i == 0x32) fill_time_registers();
  return ram_[i];
}

void Rtc::port_write(std::uint16_t port, std::uint8_t value) {
  if (port == 0x70) {
    index_ = value;
    return;
  }
  const int i = index_ & 0x7F;
  if (i == kRegC || i == kRegD) return;  // read-only
  if (i == kRegA) value &= 0x7F;         // update-in-progress is read-only
  ram_[i] = value;
  if (i == kRegA || i == kRegB) schedule_from(core_.now());
}

}  // namespace vpc
