// The BIOS keyboard translation: one scan code byte in, shift state
// updated, maybe one BIOS key code (scan code high, character low) out.
#pragma once
#include <cstdint>
#include <optional>

namespace vpc {

// Shift-state bits of 40h:17h.
constexpr std::uint8_t kShiftRight = 0x01, kShiftLeft = 0x02, kCtrl = 0x04, kAlt = 0x08;
constexpr std::uint8_t kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;
// Bits of 40h:96h.
constexpr std::uint8_t kLastE0 = 0x02, kLastE1 = 0x01;

struct KeyAction {
  std::optional<std::uint16_t> code;
  bool ctrl_break = false;
};

KeyAction bios_translate_key(std::uint8_t& shift, std::uint8_t& flags3, std::uint8_t byte);

}  // namespace vpc
