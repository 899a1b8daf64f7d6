// CMOS real-time clock (MC146818): index port 0x70, data port 0x71.
// Register A selects the periodic rate, register B bit 6 enables the
// periodic interrupt on IRQ 8, reading register C acknowledges it.
#pragma once
#include <array>
#include <cstdint>

#include "pc/core/port_device.h"
#include "pc/devices/pic.h"

namespace vpc {

class Core;

class Rtc : public PortDevice, public TimedDevice {
 public:
  Rtc(Core& core, IrqLine irq8);
  void attach();  // ports 0x70-0x71 and the periodic timer

  std::uint8_t reg(int index) const { return ram_[index & 0x7F]; }
  // Periodic interrupts per second for the current register A, 0 for none.
  double periodic_rate() const;

  std::uint8_t port_read(std::uint16_t port) override;
  void port_write(std::uint16_t port, std::uint8_t value) override;
  Time next_event() const override { return next_; }
  void on_event(Time now) override;

 private:
  std::int64_t period_clocks() const;  // in 32768 Hz clocks, 0 for none
  void schedule_from(Time t);
  void fill_time_registers();

  Core& core_;
  IrqLine irq_;
  std::array<std::uint8_t, 128> ram_{};
  std::uint8_t index_ = 0;
  std::int64_t period_index_ = 0;
  Time next_ = kNever;
};

}  // namespace vpc
