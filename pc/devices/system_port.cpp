/*
 * Builds port 61h from the stored low four bits and two signals computed from machine time at each
 * read, and forwards gate changes to the speaker.
 */
#include "pc/devices/system_port.h"

#include "pc/core/core.h"
#include "pc/devices/speaker_gate.h"

namespace vpc {

void SystemPort::attach() { core_.map_ports(0x61, 0x61, this); }

std::uint8_t SystemPort::port_read(std::uint16_t) {
  const __int128 toggles = static_cast<__int128>(core_.now()) * kRefreshTogglesPerSecond / kSecond;
  std::uint8_t value = latch_;
  if (toggles & 1) value |= 0x10;
  if (speaker_.output_high(core_.now())) value |= 0x20;
  return value;
}

void SystemPort::port_write(std::uint16_t, std::uint8_t value) {
  const std::uint8_t old = latch_;
  latch_ = value & 0x0F;
  // Rewriting the same gate bits, or changing only bits 2-3, does not notify the speaker.
  if ((old ^ latch_) & 0x03) speaker_.set_gate(latch_ & 0x03);
}

}  // namespace vpc
