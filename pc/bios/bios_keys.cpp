/*
 * Turns scan code bytes into BIOS key codes. A table built at compile time holds four codes for
 * each scan code, and bios_translate_key picks one by the caller's shift and flags3 bytes, which
 * carry all the state from one call to the next. Prefix bytes set a flag for what follows,
 * modifiers and toggles change the shift byte, and other key presses may yield a code. Bytes must
 * therefore come in the order they were sent, with the same two state bytes.
 */
#include "pc/bios/bios_keys.h"

#include <array>

namespace vpc {

namespace {

struct KeyCodes {
  std::uint16_t normal, shift, ctrl, alt;
};

constexpr std::uint16_t sc(int scan, int ch) { return static_cast<std::uint16_t>((scan << 8) | ch); }

// US layout, scan codes 0x00-0x58; 0 means the key gives no code that way.
constexpr std::array<KeyCodes, 0x59> build_table() {
  std::array<KeyCodes, 0x59> t{};
  // Both strings must be equally long, as the loop ends with the normal one. Key 0x1E gets 0x1E61
  // for 'a' and 0x1E41 for 'A'.
  auto chars = [&t](int first, const char* normal, const char* shifted) {
    for (int i = 0; normal[i]; ++i) {
      const int s = first + i;
      t[s] = {sc(s, normal[i]), sc(s, shifted[i]), 0, sc(s, 0)};
    }
  };
  chars(0x02, "1234567890-=", "!@#$%^&*()_+");
  chars(0x10, "qwertyuiop[]", "QWERTYUIOP{}");
  chars(0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~");
  chars(0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?");
  // Overwrites the alt codes that chars stored: Alt-1 becomes 0x7800, Alt-= 0x8300.
  for (int s = 0x02; s <= 0x0D; ++s) t[s].alt = sc(0x76 + s, 0);  // Alt-1 .. Alt-=
  for (const int s : {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1E, 0x1F, 0x20, 0x21,
                      0x22, 0x23, 0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32}) {
    // A control character is the low five bits of the letter: 'c' (0x63) on key 0x2E gives 0x2E03.
    t[s].ctrl = sc(s, (t[s].normal & 0xFF) & 0x1F);
  }
  // The scan code in the high byte keeps this entry nonzero, so it still counts as a code.
  t[0x03].ctrl = sc(0x03, 0x00);  // Ctrl-2: NUL
  t[0x07].ctrl = sc(0x07, 0x1E);  // Ctrl-6
  t[0x0C].ctrl = sc(0x0C, 0x1F);  // Ctrl--
  t[0x1A].ctrl = sc(0x1A, 0x1B);
  t[0x1B].ctrl = sc(0x1B, 0x1D);
  t[0x2B].ctrl = sc(0x2B, 0x1C);
  t[0x01] = {sc(0x01, 0x1B), sc(0x01, 0x1B), sc(0x01, 0x1B), sc(0x01, 0)};
  t[0x0E] = {sc(0x0E, 0x08), sc(0x0E, 0x08), sc(0x0E, 0x7F), sc(0x0E, 0)};
  t[0x0F] = {sc(0x0F, 0x09), sc(0x0F, 0), sc(0x94, 0), sc(0xA5, 0)};
  t[0x1C] = {sc(0x1C, 0x0D), sc(0x1C, 0x0D), sc(0x1C, 0x0A), sc(0x1C, 0)};
  t[0x37] = {sc(0x37, '*'), sc(0x37, '*'), sc(0x96, 0), 0};
  t[0x39] = {sc(0x39, ' '), sc(0x39, ' '), sc(0x39, ' '), sc(0x39, ' ')};
  for (int i = 0; i < 10; ++i) {  // F1-F10
    t[0x3B + i] = {sc(0x3B + i, 0), sc(0x54 + i, 0), sc(0x5E + i, 0), sc(0x68 + i, 0)};
  }
  t[0x57] = {sc(0x85, 0), sc(0x87, 0), sc(0x89, 0), sc(0x8B, 0)};  // F11
  t[0x58] = {sc(0x86, 0), sc(0x88, 0), sc(0x8A, 0), sc(0x8C, 0)};  // F12
  // Keypad, Num Lock off (shifted: the digits).
  const char pad[] = "789-456+1230.";
  const std::uint16_t pad_ctrl[] = {0x7700, 0x8D00, 0x8400, 0x8E00, 0x7300, 0x8F00, 0x7400,
                                    0x9000, 0x7500, 0x9100, 0x7600, 0x9200, 0x9300};
  for (int i = 0; i < 13; ++i) {
    const int s = 0x47 + i;
    // Minus and plus give their character with or without shift; the other pad keys have character
    // 0 when unshifted.
    const bool sign = pad[i] == '-' || pad[i] == '+';
    t[s] = {sc(s, sign ? pad[i] : 0), sc(s, pad[i]), pad_ctrl[i], 0};
  }
  t[0x4C].normal = 0;  // the keypad's 5 has no cursor meaning
  return t;
}

constexpr auto kTable = build_table();

bool is_letter(std::uint16_t code) {
  const int c = code & 0xFF;
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

KeyAction bios_translate_key(std::uint8_t& shift, std::uint8_t& flags3, std::uint8_t byte) {
  KeyAction out;
  if (byte == 0xE0) {
    flags3 |= kLastE0;
    return out;
  }
  if (byte == 0xE1) {
    flags3 |= kLastE1;
    return out;
  }
  const bool extended = flags3 & kLastE0;
  const bool pause_sequence = flags3 & kLastE1;
  // E0 applies to one byte, whereas E1 stays set until a 45 or C5 arrives. That keeps the 1D
  // inside the pause sequence from being taken for Ctrl and the 45 for Num Lock.
  flags3 &= static_cast<std::uint8_t>(~kLastE0);
  if (pause_sequence) {  // E1 1D 45 / E1 9D C5: nothing to store
    if ((byte & 0x7F) == 0x45) flags3 &= static_cast<std::uint8_t>(~kLastE1);
    return out;
  }
  const bool release = byte & 0x80;
  const int scan = byte & 0x7F;

  // Shift state.
  std::uint8_t bit = 0;
  switch (scan) {
    case 0x2A: bit = extended ? 0 : kShiftLeft; break;  // E0 2A: a fake shift
    case 0x36: bit = extended ? 0 : kShiftRight; break;
    case 0x1D: bit = kCtrl; break;
    case 0x38: bit = kAlt; break;
    default: break;
  }
  if (bit) {
    if (release) {
      shift &= static_cast<std::uint8_t>(~bit);
    } else {
      shift |= bit;
    }
    return out;
  }
  if (scan == 0x2A || scan == 0x36) return out;
  if (release) return out;
  switch (scan) {  // the toggles
    case 0x3A: shift ^= kCapsLock; return out;
    case 0x45: shift ^= kNumLock; return out;
    case 0x46:
      // With Ctrl held this key reports a break, extended or not, and leaves Scroll Lock as it
      // was.
      if (shift & kCtrl) {
        out.ctrl_break = true;
      } else if (!extended) {
        shift ^= kScrollLock;
      }
      return out;
    default: break;
  }
  // Scan codes reach 0x7F but the table ends at 0x58.
  if (scan >= static_cast<int>(kTable.size())) return out;

  const bool ctrl = shift & kCtrl, alt = shift & kAlt;
  const bool shifted = shift & (kShiftLeft | kShiftRight);
  if (extended) {  // grey keys of the enhanced keyboard
    if (scan == 0x1C) out.code = ctrl ? 0xE00A : (alt ? 0xA600 : 0xE00D);
    else if (scan == 0x35) out.code = alt ? 0xA400 : (ctrl ? 0x9500 : 0xE02F);
    else if (scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4C && scan != 0x4E)
      out.code = ctrl ? static_cast<std::uint16_t>((kTable[scan].ctrl & 0xFF00) | 0xE0)
                      : static_cast<std::uint16_t>((scan << 8) | 0xE0);
    return out;
  }
  const KeyCodes& k = kTable[scan];
  std::uint16_t code;
  // Alt wins when Ctrl is held too.
  if (alt) {
    code = k.alt;
  } else if (ctrl) {
    code = k.ctrl;
  } else if (scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E) {
    // Shift and Num Lock cancel each other: key 0x47 gives 0x4737 ('7') with either one on, and
    // 0x4700 with both or neither.
    code = (shifted != bool(shift & kNumLock)) ? k.shift : k.normal;
  } else {
    bool use_shift = shifted;
    // Caps Lock inverts shift for letters alone, so Caps Lock with Shift gives 'a' while the digit
    // keys ignore it.
    if (is_letter(k.normal) && (shift & kCapsLock)) use_shift = !use_shift;
    code = use_shift ? k.shift : k.normal;
  }
  // A table entry of 0 leaves the optional empty.
  if (code) out.code = code;
  return out;
}

}  // namespace vpc
