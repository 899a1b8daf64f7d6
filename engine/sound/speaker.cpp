#include "engine/sound/speaker.h"

#include "platform/pc.h"

void speaker_tone(std::uint16_t hz) {
  if (hz <= 18) return;  // below what the timer's 16-bit divisor reaches
  const std::uint32_t divisor = 1193181u / hz;
  port_out(0x43, 0xB6);  // channel 2, low then high byte, mode 3
  port_out(0x42, static_cast<std::uint8_t>(divisor));
  port_out(0x42, static_cast<std::uint8_t>(divisor >> 8));
  port_out(0x61, port_in(0x61) | 0x03);
}

void speaker_off() { port_out(0x61, port_in(0x61) & 0xFC); }
