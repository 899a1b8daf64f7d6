#include "engine/sound/timer.h"

#include "engine/sound/music.h"
#include "engine/sound/speaker_effects.h"

std::uint16_t timer_divisor = 0;
std::uint16_t timer_chain_always = 0;
std::uint16_t timer_accumulator = 0;
Isr old_timer_vector = nullptr;
std::int16_t timer_countdown = 0;
std::uint8_t timer_busy = 0;
std::uint16_t (*timer_callback)() = music_tick;

std::uint32_t tick_count = 0;
std::uint16_t aux_ticks_1 = 0;
std::uint16_t aux_ticks_2 = 0;
std::uint32_t aux_ticks_3 = 0;
Isr old_clock_vector = nullptr;

void timer_load_state() {
  timer_divisor = timer_chain_always = timer_accumulator = 0;
  old_timer_vector = nullptr;
  timer_countdown = 0;
  timer_busy = 0;
  timer_callback = music_tick;
  tick_count = 0;
  aux_ticks_1 = aux_ticks_2 = 0;
  aux_ticks_3 = 0;
  old_clock_vector = nullptr;
}

void timer_program(std::uint16_t divisor) {
  port_out(0x43, 0x36);  // channel 0, low then high byte, mode 3, binary
  port_out(0x40, static_cast<std::uint8_t>(divisor));
  port_out(0x40, static_cast<std::uint8_t>(divisor >> 8));
}

void timer_set_rate(std::uint16_t divisor) {
  const bool was = interrupts_disable();
  timer_divisor = divisor;
  timer_chain_always = divisor == 0 ? 1 : 0;
  timer_program(divisor);
  interrupts_restore(was);
}

void timer_install() {
  timer_program(0);
  timer_chain_always = 1;
  timer_divisor = 0;
  timer_accumulator = 0;
  timer_busy = 0;
  old_timer_vector = get_vector(0x08);
  set_vector(0x08, timer_interrupt);
}

void timer_remove() {
  timer_program(0);
  set_vector(0x08, old_timer_vector);
}

void timer_set_countdown(std::uint16_t n) {
  const bool was = interrupts_disable();
  timer_countdown = static_cast<std::int16_t>(n);
  interrupts_restore(was);
}

void timer_interrupt() {
  // The BIOS gets one interrupt per 65536 input clocks whatever the rate:
  // whenever the running sum of divisors carries.
  const std::uint32_t sum = std::uint32_t{timer_accumulator} + timer_divisor;
  timer_accumulator = static_cast<std::uint16_t>(sum);
  if (timer_chain_always || sum > 0xFFFF) {
    call_chained(old_timer_vector);
  } else {
    port_out(0x20, 0x20);
  }
  timer_countdown = static_cast<std::int16_t>(timer_countdown - 1);
  if (timer_countdown != 0 || timer_busy) return;
  for (;;) {
    timer_busy = 1;
    interrupts_enable();
    const std::uint16_t d = timer_callback();
    interrupts_disable();
    timer_busy = 0;
    // The countdown went below zero once for every interrupt that came
    // while the callback ran; those are taken off the new wait.
    const std::int32_t remaining = std::int32_t{timer_countdown} + d;
    if (remaining > 0) {
      timer_countdown = static_cast<std::int16_t>(remaining);
      break;
    }
    timer_countdown = 0;
  }
  interrupts_enable();
}

void clock_install() {
  const bool was = interrupts_disable();
  old_clock_vector = get_vector(0x70);
  set_vector(0x70, clock_interrupt);
  port_out(0xA1, port_in(0xA1) & 0xFE);  // unmask IRQ 8
  port_out(0x70, 0x0A);
  port_out(0x71, 0xA8);  // 32.768 kHz time base, rate 8: 256 Hz
  port_out(0x70, 0x0B);
  port_out(0x71, 0x42);  // periodic interrupt on, 24-hour mode
  interrupts_restore(was);
}

void clock_remove() {
  const bool was = interrupts_disable();
  port_out(0x70, 0x0B);
  port_out(0x71, 0x02);  // periodic interrupt off
  port_out(0xA1, port_in(0xA1) | 0x01);  // mask IRQ 8
  set_vector(0x70, old_clock_vector);
  interrupts_restore(was);
}

void clock_interrupt() {
  interrupts_disable();
  ++tick_count;
  ++aux_ticks_1;
  ++aux_ticks_2;
  ++aux_ticks_3;
  if (effect_active) effect_step();
  port_out(0x70, 0x0C);
  port_in(0x71);  // reading register C re-arms the periodic interrupt
  port_out(0xA0, 0x20);
  port_out(0x20, 0x20);
  interrupts_enable();
}
