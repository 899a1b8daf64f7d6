/*
 * Reads combine the latched low four bits with two live ones, from the clock and the speaker;
 * writes report changes to bits 0 and 1.
 */
#include "platform/devices/system_port.h"

#include "platform/machine/machine.h"

namespace vpc {

std::uint8_t SystemPort::port_read(std::uint16_t) {
  // Multiplied in 128 bits so that a long run cannot overflow.
  const __int128 toggles = static_cast<__int128>(machine_.now()) * kRefreshTogglesPerSecond / kSecond;
  std::uint8_t value = latch_;
  if (toggles & 1) value |= 0x10;
  if (machine_.speaker_output_high()) value |= 0x20;
  return value;
}

void SystemPort::port_write(std::uint16_t, std::uint8_t value) {
  const std::uint8_t old = latch_;
  latch_ = value & 0x0F;
  if ((old ^ latch_) & 0x03) machine_.speaker_changed();
}

}  // namespace vpc
