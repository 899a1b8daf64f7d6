// The keyboard interrupt handler and its key tables.
#pragma once
#include <cstdint>

#include "pc/pc.h"

// One flag per set-1 scan code.
using KeyTable = std::uint8_t[128];

extern KeyTable& key_hit;   // latched when a key goes down from up
extern KeyTable& key_down;  // held
extern KeyTable& key_up;    // latched when a key's release arrives
extern std::uint8_t last_key;  // the last key that went down; 0: none
extern Isr old_keyboard_vector;

constexpr std::uint8_t kScanEsc = 0x01;

void keyboard_install();
void keyboard_remove();
void keyboard_reset();
std::uint16_t bios_key_peek();  // the waiting BIOS key code, left in the buffer; 0: none
std::uint16_t bios_key_wait();  // a new key code, the buffer flushed before and after
void bios_key_flush();          // head = tail
void keyboard_isr();
void break_handler();
