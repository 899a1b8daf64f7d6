/*
 * Models the OPL2 timers without scheduling events. A timer only records when it started, and
 * reading the status works out whether it has run over. A data write goes to the register chosen
 * by the last address write and is then passed to on_write, flag resets included.
 */
#include "pc/devices/opl2_card.h"

#include "pc/core/core.h"

namespace vpc {

void Opl2Card::attach() { core_.map_ports(0x388, 0x389, this); }
void Opl2Card::detach() { core_.map_ports(0x388, 0x389, nullptr); }

void Opl2Card::check(Timer& t, std::uint8_t mask_bit, std::uint8_t flag) {
  if (!t.running || (control_ & mask_bit)) return;
  // A preload of 0xFF leaves 256 - 255 = 1 step, so timer 1 expires 80 us after its start and sets
  // 0x40 | 0x80 = 0xC0.
  if (core_.now() >= t.start + (256 - t.preload) * t.step) flags_ |= flag | 0x80;
}

std::uint8_t Opl2Card::status() {
  check(t1_, 0x40, 0x40);
  check(t2_, 0x20, 0x20);
  return flags_ | 0x06;  // the low bits read as an OPL2 leaves them
}

std::uint8_t Opl2Card::port_read(std::uint16_t port) { return port == 0x388 ? status() : 0xFF; }

void Opl2Card::port_write(std::uint16_t port, std::uint8_t value) {
  if (port == 0x388) {
    address_ = value;
  } else {
    write_register(address_, value);
  }
}

void Opl2Card::write_register(std::uint8_t reg, std::uint8_t value) {
  switch (reg) {
    case 2:
      t1_.preload = value;
      break;
    case 3:
      t2_.preload = value;
      break;
    case 4:
      if (value & 0x80) {  // reset the flags; the other bits are not taken
        flags_ = 0;
        break;
      }
      control_ = value & 0x63;
      for (auto [timer, bit] : {std::pair{&t1_, 0x01}, std::pair{&t2_, 0x02}}) {
        // A timer already running keeps its start time, so setting its bit again does not restart
        // it.
        if ((value & bit) && !timer->running) timer->start = core_.now();
        timer->running = value & bit;
      }
      break;
    default:
      break;
  }
  if (on_write) on_write(core_.now(), reg, value);
}

}  // namespace vpc
