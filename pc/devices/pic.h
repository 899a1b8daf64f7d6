// The two cascaded 8259 interrupt controllers of a PC/AT: master at
// 0x20/0x21 (IRQ 0-7, vectors 08h-0Fh), slave at 0xA0/0xA1 (IRQ 8-15,
// vectors 70h-77h) on master line 2. Fully nested priority, edge requests.
#pragma once
#include <cstdint>

#include "pc/core/core.h"
#include "pc/core/port_device.h"

namespace vpc {

class Pic8259 {
 public:
  explicit Pic8259(std::uint8_t vector_base, std::uint8_t mask);

  std::uint8_t irr = 0;  // requests waiting
  std::uint8_t isr = 0;  // in service
  std::uint8_t imr;      // masked lines
  std::uint8_t vector_base;

  // Highest-priority line that may interrupt now, given `extra` requests
  // (the slave's output on the master), or -1.
  int pending_line(std::uint8_t extra = 0) const;
  void end_of_interrupt();  // non-specific: the highest-priority bit in service
  void write_command(std::uint8_t value);
  void write_data(std::uint8_t value);
  std::uint8_t read_command() const;
  std::uint8_t read_data() const { return imr; }

 private:
  int init_step_ = 0;       // 0: operating; 2..4: next ICW expected
  bool icw4_needed_ = false;
  bool read_isr_ = false;   // OCW3 register select
};

class PicPair : public PortDevice, public InterruptSource {
 public:
  PicPair();
  void attach(Core& core);  // ports 0x20-0x21 and 0xA0-0xA1

  void raise(int irq);                 // a device's request edge
  bool deliverable() const override;   // some unmasked request may interrupt now
  int acknowledge() override;          // INTA: vector number, or -1 if none

  Pic8259 master{0x08, 0xF8};          // timer, keyboard and cascade open
  Pic8259 slave{0x70, 0xFF};           // all closed until a program opens one

  std::uint8_t port_read(std::uint16_t port) override;
  void port_write(std::uint16_t port, std::uint8_t value) override;

 private:
  std::uint8_t slave_output() const { return slave.pending_line() >= 0 ? 0x04 : 0x00; }
};

// One interrupt request line of the pair, as a device is wired to it.
struct IrqLine {
  PicPair* pic;
  int irq;
  void raise() const { pic->raise(irq); }
};

}  // namespace vpc
