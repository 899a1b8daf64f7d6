#include "engine/sound/speaker.h"

#include "pc/pc.h"

// Both read and rewrite port 61h: from the main program they must not be
// interleaved with the clock tick's effect player.
void speaker_tone(std::uint16_t hz) {
  if (hz <= 18) return;  // below what the timer's 16-bit divisor reaches
  const bool was = interrupts_disable();
  const std::uint32_t divisor = 1193181u / hz;
  port_out(0x43, 0xB6);  // channel 2, low then high byte, mode 3
  port_out(0x42, static_cast<std::uint8_t>(divisor));
  port_out(0x42, static_cast<std::uint8_t>(divisor >> 8));
  port_out(0x61, port_in(0x61) | 0x03);
  interrupts_restore(was);
}

void speaker_off() {
  const bool was = interrupts_disable();
  port_out(0x61, port_in(0x61) & 0xFC);
  interrupts_restore(was);
}
