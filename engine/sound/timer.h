// The two time sources: the music timer on PIT channel 0 (vector 8) and
// the 256 Hz clock tick of the real-time clock (vector 70h).
#pragma once
#include <cstdint>

#include "pc/pc.h"

// Music timer.
extern std::uint16_t timer_divisor;       // 0 stands for 65536
extern std::uint16_t timer_chain_always;  // every interrupt goes to the BIOS
extern std::uint16_t timer_accumulator;
extern Isr old_timer_vector;
extern std::int16_t timer_countdown;      // interrupts left until the next callback
extern std::uint8_t timer_busy;           // the callback is running
// What the music timer calls when its countdown runs out: music_tick.
extern std::uint16_t (*timer_callback)();

// Clock tick.
extern std::uint32_t tick_count;
extern std::uint16_t aux_ticks_1;
extern std::uint16_t aux_ticks_2;
extern std::uint32_t aux_ticks_3;
extern Isr old_clock_vector;

void timer_program(std::uint16_t divisor);
void timer_set_rate(std::uint16_t divisor);
// The timer's and the clock's variables as the program's load leaves them.
void timer_load_state();
void timer_install();
void timer_remove();
void timer_set_countdown(std::uint16_t n);
void timer_interrupt();

void clock_install();
void clock_remove();
void clock_interrupt();
