#include "engine/input/keyboard.h"

#include <cstring>

namespace {

// The three tables lie one after the other.
struct {
  KeyTable hit;
  KeyTable down;
  KeyTable up;
} tables;

// BIOS data area offsets of the keystroke buffer's head and tail. Both lie
// below 100h, so their low bytes are all that is compared and copied.
constexpr int kHead = 0x1A;
constexpr int kTail = 0x1C;

void clear_tables() {
  std::memset(tables.down, 0, sizeof tables.down);
  std::memset(tables.hit, 0, sizeof tables.hit);
  last_key = 0;
  bios_key_flush();
}

}  // namespace

KeyTable& key_hit = tables.hit;
KeyTable& key_down = tables.down;
KeyTable& key_up = tables.up;
std::uint8_t last_key = 0;
Isr old_keyboard_vector = nullptr;

void bios_key_flush() {
  std::uint8_t* bda = bios_data_area();
  bda[kHead] = bda[kTail];
}

void keyboard_install() {
  clear_tables();
  old_keyboard_vector = get_vector(0x09);
  set_vector(0x09, keyboard_isr);
  set_vector(0x23, break_handler);
}

void keyboard_remove() {
  set_vector(0x09, old_keyboard_vector);
  clear_tables();
}

void keyboard_reset() { clear_tables(); }

std::uint16_t bios_key_peek() {
  const std::uint8_t* bda = bios_data_area();
  const std::uint8_t head = bda[kHead];
  if (head == bda[kTail]) return 0;
  // The BIOS keeps its buffer at 1Eh..3Dh; a head anywhere else still reads
  // inside the 256-byte area (a head of FFh takes its high byte from 00h).
  const std::uint8_t high = static_cast<std::uint8_t>(head + 1);
  return static_cast<std::uint16_t>(bda[head] | (bda[high] << 8));
}

std::uint16_t bios_key_wait() {
  bios_key_flush();
  std::uint16_t code;
  while ((code = bios_key_peek()) == 0) cpu_idle();
  bios_key_flush();
  return code;
}

void keyboard_isr() {
  interrupts_disable();
  const std::uint8_t s = port_in(0x60);
  const std::uint8_t k = s & 0x7F;
  if (s < 0x80) {
    if (!key_down[k]) {  // auto-repeat of a held key changes nothing
      key_down[k] = 1;
      key_hit[k] = 1;
      last_key = k;
    }
  } else {
    key_down[k] = 0;
    key_up[k] = 1;
  }
  bios_key_flush();
  call_chained(old_keyboard_vector);
  interrupts_enable();
}

void break_handler() {}
