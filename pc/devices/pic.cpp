/*
 * Decides which interrupt request reaches the CPU next. Devices set request bits through raise();
 * the core tests deliverable() and calls acknowledge(), which moves the winning bit from irr to
 * isr and returns its vector. That isr bit holds back its own and lower-priority lines until an
 * end-of-interrupt command clears it. The slave's output is worked out afresh on each query and is
 * not stored in the master's irr.
 */
#include "pc/devices/pic.h"

namespace vpc {

namespace {
// An empty register gives 8, one past the last line, so with nothing in service every line passes
// the priority test.
int lowest_bit(std::uint8_t v) { return v ? __builtin_ctz(v) : 8; }
}  // namespace

Pic8259::Pic8259(std::uint8_t base, std::uint8_t mask) : imr(mask), vector_base(base) {}

int Pic8259::pending_line(std::uint8_t extra) const {
  const std::uint8_t requests = static_cast<std::uint8_t>((irr | extra) & ~imr);
  if (!requests) return -1;
  const int line = lowest_bit(requests);
  // A line is served only above everything in service (fully nested mode).
  return line < lowest_bit(isr) ? line : -1;
}

void Pic8259::end_of_interrupt() {
  if (isr) isr = static_cast<std::uint8_t>(isr & (isr - 1));
}

void Pic8259::write_command(std::uint8_t value) {
  if (value & 0x10) {  // ICW1: start of initialisation
    init_step_ = 2;
    icw4_needed_ = value & 0x01;
    irr = isr = 0;
    imr = 0;
    read_isr_ = false;
    return;
  }
  if (value & 0x08) {  // OCW3
    if (value & 0x02) read_isr_ = value & 0x01;
    return;
  }
  // OCW2
  const int code = value >> 5;
  if (code == 1) {
    end_of_interrupt();
  } else if (code == 3) {
    isr = static_cast<std::uint8_t>(isr & ~(1u << (value & 7)));
  }
}

void Pic8259::write_data(std::uint8_t value) {
  switch (init_step_) {
    case 2:
      // The low three bits are dropped because the line number is added there.
      vector_base = value & 0xF8;
      init_step_ = 3;
      return;
    case 3:
      init_step_ = icw4_needed_ ? 4 : 0;
      return;
    case 4:
      init_step_ = 0;
      return;
    default:
      imr = value;
  }
}

std::uint8_t Pic8259::read_command() const { return read_isr_ ? isr : irr; }

PicPair::PicPair() = default;

void PicPair::attach(Core& core) {
  core.map_ports(0x20, 0x21, this);
  core.map_ports(0xA0, 0xA1, this);
}

void PicPair::raise(int irq) {
  if (irq < 8) {
    master.irr = static_cast<std::uint8_t>(master.irr | (1u << irq));
  } else {
    slave.irr = static_cast<std::uint8_t>(slave.irr | (1u << (irq - 8)));
  }
}

bool PicPair::deliverable() const { return master.pending_line(slave_output()) >= 0; }

int PicPair::acknowledge() {
  const int line = master.pending_line(slave_output());
  if (line < 0) return -1;
  master.isr = static_cast<std::uint8_t>(master.isr | (1u << line));
  // IRQ 8 sets bit 2 in the master's isr and bit 0 in the slave's, and gives vector 70h; each chip
  // needs its own end-of-interrupt.
  if (line == 2 && slave_output()) {
    const int s = slave.pending_line();
    slave.irr = static_cast<std::uint8_t>(slave.irr & ~(1u << s));
    slave.isr = static_cast<std::uint8_t>(slave.isr | (1u << s));
    return slave.vector_base + s;
  }
  master.irr = static_cast<std::uint8_t>(master.irr & ~(1u << line));
  return master.vector_base + line;
}

std::uint8_t PicPair::port_read(std::uint16_t port) {
  Pic8259& pic = port >= 0xA0 ? slave : master;
  return (port & 1) ? pic.read_data() : pic.read_command();
}

void PicPair::port_write(std::uint16_t port, std::uint8_t value) {
  Pic8259& pic = port >= 0xA0 ? slave : master;
  if (port & 1) {
    pic.write_data(value);
  } else {
    pic.write_command(value);
  }
}

}  // namespace vpc
