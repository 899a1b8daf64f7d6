/*
 * Keeps the BIOS data area in machine memory and serves the timer, keyboard, clock and Ctrl-Break
 * interrupts from it. The keyboard handler translates a scan byte and appends the code to a ring
 * buffer, which readers peek at and then drop from. Installing the vectors also sets up the empty
 * ring, so it must come before any key is stored.
 */
#include "pc/bios/bios.h"

#include "pc/bios/bios_keys.h"
#include "pc/machine.h"

namespace vpc {

// Low byte first: bytes 0x34, 0x12 read as 0x1234.
std::uint16_t bda_word(const Machine& m, int offset) {
  return static_cast<std::uint16_t>(m.bios_data[offset] | (m.bios_data[offset + 1] << 8));
}

void bda_set_word(Machine& m, int offset, std::uint16_t v) {
  m.bios_data[offset] = static_cast<std::uint8_t>(v);
  m.bios_data[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint32_t bda_dword(const Machine& m, int offset) {
  return bda_word(m, offset) | (static_cast<std::uint32_t>(bda_word(m, offset + 2)) << 16);
}

namespace {

std::uint16_t next_slot(std::uint16_t offset) {
  offset = static_cast<std::uint16_t>(offset + 2);
  return offset >= kBdaKeyBufferEnd ? static_cast<std::uint16_t>(kBdaKeyBufferStart) : offset;
}

}  // namespace

// Head equal to tail means empty, so one slot stays unused to tell a full ring from an empty one.
bool bios_key_store(Machine& m, std::uint16_t code) {
  const std::uint16_t tail = bda_word(m, kBdaKeyTail);
  const std::uint16_t next = next_slot(tail);
  if (next == bda_word(m, kBdaKeyHead)) return false;  // full: the BIOS beeps and drops it
  bda_set_word(m, tail, code);
  bda_set_word(m, kBdaKeyTail, next);
  return true;
}

// Peeks without removing; 0 means empty, though the entry stored for Ctrl-Break also reads as 0.
std::uint16_t bios_key_head(const Machine& m) {
  const std::uint16_t head = bda_word(m, kBdaKeyHead);
  if (head == bda_word(m, kBdaKeyTail)) return 0;
  return bda_word(m, head);
}

void bios_key_drop(Machine& m) {
  const std::uint16_t head = bda_word(m, kBdaKeyHead);
  if (head != bda_word(m, kBdaKeyTail)) bda_set_word(m, kBdaKeyHead, next_slot(head));
}

void bios_timer_isr() {
  Machine& m = *Machine::current();
  std::uint32_t ticks = bda_dword(m, kBdaTimerTicks) + 1;
  // A count of 0x1800AF wraps to 0 here and raises the midnight flag, which is set, not counted
  // up.
  if (ticks >= 0x1800B0) {  // 24 hours of 65536-clock ticks
    ticks = 0;
    m.bios_data[kBdaMidnight] = 1;
  }
  bda_set_word(m, kBdaTimerTicks, static_cast<std::uint16_t>(ticks));
  bda_set_word(m, kBdaTimerTicks + 2, static_cast<std::uint16_t>(ticks >> 16));
  m.out(0x20, 0x20);
}

void bios_rtc_isr() {
  Machine& m = *Machine::current();
  // Reading register C clears the clock chip's pending flags; unread, they would block its next
  // interrupt.
  m.out(0x70, 0x0C);
  m.in(0x71);
  // This interrupt comes through the second controller, so both need an end-of-interrupt.
  m.out(0xA0, 0x20);
  m.out(0x20, 0x20);
}

void bios_ctrl_break_isr() {
  // DOS's own handler: remember the break for the next console call.
  Machine::current()->break_pending = true;
}

void bios_keyboard_isr() {
  Machine& m = *Machine::current();
  const std::uint8_t byte = m.in(0x60);
  const KeyAction action = bios_translate_key(m.bios_data[kBdaShiftFlags], m.bios_data[kBdaKeyboardFlags3], byte);
  if (action.ctrl_break) {
    // Emptying the ring first discards typed-ahead keys and guarantees room for the zero entry.
    bda_set_word(m, kBdaKeyHead, kBdaKeyBufferStart);
    bda_set_word(m, kBdaKeyTail, kBdaKeyBufferStart);
    bios_key_store(m, 0x0000);
    m.bios_data[kBdaBreakFlag] |= 0x80;
    // Acknowledged before chaining, since the default 0x1B handler sends no end-of-interrupt.
    m.out(0x20, 0x20);
    m.call_chained(m.vector(0x1B));
    return;
  }
  if (action.code) bios_key_store(m, *action.code);
  m.out(0x20, 0x20);
}

void bios_install(Machine& m) {
  m.set_vector(0x08, bios_timer_isr);
  m.set_vector(0x09, bios_keyboard_isr);
  m.set_vector(0x1B, bios_ctrl_break_isr);
  m.set_vector(0x70, bios_rtc_isr);
  bda_set_word(m, kBdaKeyHead, kBdaKeyBufferStart);
  bda_set_word(m, kBdaKeyTail, kBdaKeyBufferStart);
  bda_set_word(m, 0x80, kBdaKeyBufferStart);
  bda_set_word(m, 0x82, kBdaKeyBufferEnd);
  m.bios_data[kBdaVideoMode] = 0x03;
}

void bios_video_set_mode(Machine& m, std::uint16_t ax) {
  if (ax >> 8) return;  // only function 0 lives here
  // Bit 7 is masked off: 0x93 selects mode 0x13.
  const std::uint8_t mode = ax & 0x7F;
  if (mode != 0x03 && mode != 0x13) return;  // the two modes this machine's card offers
  const VideoMode vm = mode == 0x13 ? VideoMode::graphics : VideoMode::text;
  m.vga.set_mode(vm);
  m.bios_data[kBdaVideoMode] = mode;
  m.mode_changed(vm);
}

}  // namespace vpc
