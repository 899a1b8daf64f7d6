// The keyboard side of the 8042: scan code bytes (set 1) wait in a queue;
// each one in turn is put in the output buffer (port 0x60) and raises
// IRQ 1. The next byte follows once the program has read this one.
#pragma once
#include <cstdint>
#include <deque>

#include "pc/core/port_device.h"
#include "pc/devices/pic.h"

namespace vpc {

class Core;

class KeyboardController : public PortDevice, public TimedDevice {
 public:
  KeyboardController(Core& core, IrqLine irq1) : core_(core), irq_(irq1) {}
  void attach();  // ports 0x60 and 0x64, and the byte timer

  // About what a real keyboard needs to send one byte.
  static constexpr Time kByteGap = 500 * kMicrosecond;

  void send(std::uint8_t byte);         // a byte from the keyboard, now
  bool idle() const { return queue_.empty() && !full_; }
  // Bytes sent so far, and bytes the program has taken from port 0x60.
  std::uint64_t bytes_sent() const { return sent_; }
  std::uint64_t bytes_taken() const { return taken_; }

  std::uint8_t port_read(std::uint16_t port) override;
  void port_write(std::uint16_t port, std::uint8_t value) override;
  Time next_event() const override;
  void on_event(Time now) override;

 private:
  Core& core_;
  IrqLine irq_;
  std::deque<std::uint8_t> queue_;
  std::uint8_t output_ = 0;
  bool full_ = false;        // output buffer holds a byte nobody has read
  Time ready_ = 0;           // earliest time for the next byte
  std::uint64_t sent_ = 0;
  std::uint64_t taken_ = 0;
};

}  // namespace vpc
