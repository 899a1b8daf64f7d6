// An AdLib-compatible card: the OPL2's address latch at 0x388, data at
// 0x389, and its two timers (80 us and 320 us steps) answering on the
// status port, so that detection finds the chip by its timer test.
// Register writes go on, stamped with machine time, to the mixer.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/machine/port_device.h"

namespace vpc {

class Machine;

class Opl2Card : public PortDevice {
 public:
  explicit Opl2Card(Machine& machine) : machine_(machine) {}

  std::uint8_t status();
  std::uint8_t port_read(std::uint16_t port) override;
  void port_write(std::uint16_t port, std::uint8_t value) override;

  // Told of every register write, with its machine time (the VGM log).
  std::function<void(Time, std::uint8_t, std::uint8_t)> on_write;

 private:
  struct Timer {
    std::uint8_t preload = 0;
    bool running = false;
    Time start = 0;
    Time step;
  };
  void write_register(std::uint8_t reg, std::uint8_t value);
  void check(Timer& t, std::uint8_t mask_bit, std::uint8_t flag);

  Machine& machine_;
  std::uint8_t address_ = 0;
  std::uint8_t control_ = 0;  // register 4 as last written without its reset bit
  std::uint8_t flags_ = 0;    // status bits 7-5
  Timer t1_{0, false, 0, 80 * kMicrosecond};
  Timer t2_{0, false, 0, 320 * kMicrosecond};
};

}  // namespace vpc
