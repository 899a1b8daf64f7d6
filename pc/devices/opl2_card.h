// An AdLib-compatible card: the OPL2's address latch at 0x388, data at
// 0x389, and its two timers (80 us and 320 us steps) answering on the
// status port, so that detection finds the chip by its timer test.
// Register writes go on, stamped with machine time, to whoever listens.
#pragma once
#include <cstdint>
#include <functional>

#include "pc/core/port_device.h"

namespace vpc {

class Core;

class Opl2Card : public PortDevice {
 public:
  explicit Opl2Card(Core& core) : core_(core) {}
  void attach();  // ports 0x388-0x389
  void detach();  // no card: an open bus there

  std::function<void(Time, std::uint8_t reg, std::uint8_t value)> on_write;

  std::uint8_t status();
  std::uint8_t port_read(std::uint16_t port) override;
  void port_write(std::uint16_t port, std::uint8_t value) override;

 private:
  struct Timer {
    std::uint8_t preload = 0;
    bool running = false;
    Time start = 0;
    Time step;
  };
  void write_register(std::uint8_t reg, std::uint8_t value);
  void check(Timer& t, std::uint8_t mask_bit, std::uint8_t flag);

  Core& core_;
  std::uint8_t address_ = 0;
  std::uint8_t control_ = 0;  // register 4 as last written without its reset bit
  std::uint8_t flags_ = 0;    // status bits 7-5
  Timer t1_{0, false, 0, 80 * kMicrosecond};
  Timer t2_{0, false, 0, 320 * kMicrosecond};
};

}  // namespace vpc
