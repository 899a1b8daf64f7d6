// The machine's BIOS: power-on state, the video mode service and the
// default handlers of the timer (08h), keyboard (09h) and real-time clock
// (70h) interrupts, with the keyboard buffer in the BIOS data area.
#pragma once
#include <cstdint>

namespace vpc {

class Machine;

// BIOS data area offsets (segment 0040h).
constexpr int kBdaShiftFlags = 0x17;
constexpr int kBdaKeyHead = 0x1A;
constexpr int kBdaKeyTail = 0x1C;
constexpr int kBdaKeyBufferStart = 0x1E;
constexpr int kBdaKeyBufferEnd = 0x3E;  // one past the last slot
constexpr int kBdaVideoMode = 0x49;
constexpr int kBdaTimerTicks = 0x6C;    // 32-bit time-of-day count
constexpr int kBdaMidnight = 0x70;
constexpr int kBdaBreakFlag = 0x71;
constexpr int kBdaKeyboardFlags3 = 0x96;  // bit 1: last byte was E0

void bios_install(Machine& m);              // power-on: vectors and data area
void bios_video_set_mode(Machine& m, std::uint16_t ax);  // int 10h, AH = 0

// Keyboard buffer of the data area.
bool bios_key_store(Machine& m, std::uint16_t code);  // false when full
std::uint16_t bios_key_head(const Machine& m);        // 0 when empty
void bios_key_drop(Machine& m);                       // take the head code out

std::uint16_t bda_word(const Machine& m, int offset);
void bda_set_word(Machine& m, int offset, std::uint16_t v);
std::uint32_t bda_dword(const Machine& m, int offset);

// The default handlers, for tests and chaining.
void bios_timer_isr();
void bios_keyboard_isr();
void bios_rtc_isr();
void bios_ctrl_break_isr();

}  // namespace vpc
