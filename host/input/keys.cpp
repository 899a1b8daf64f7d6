/*
 * Finds a key by name and gives the bytes a keyboard sends for its press and release. key_names
 * builds one table on first use, find_key searches it and falls back to raw hex codes, and
 * make_bytes and break_bytes encode the KeyInfo that comes out. A KeyInfo holds only a pointer to
 * its name, so each name is a literal or a static string that lasts until the program exits.
 */
#include "host/input/keys.h"

#include <cctype>
#include <charconv>
#include <string>

namespace vpc {

const std::vector<KeyInfo>& key_names() {
  static const std::vector<KeyInfo> table = [] {
    std::vector<KeyInfo> t = {
        {"esc", 0x01, false},       {"backspace", 0x0E, false}, {"tab", 0x0F, false},
        {"enter", 0x1C, false},     {"lctrl", 0x1D, false},     {"lshift", 0x2A, false},
        {"rshift", 0x36, false},    {"lalt", 0x38, false},      {"space", 0x39, false},
        {"capslock", 0x3A, false},  {"numlock", 0x45, false},   {"scrolllock", 0x46, false},
        {"minus", 0x0C, false},     {"equals", 0x0D, false},    {"lbracket", 0x1A, false},
        {"rbracket", 0x1B, false},  {"semicolon", 0x27, false}, {"quote", 0x28, false},
        {"backquote", 0x29, false}, {"backslash", 0x2B, false}, {"comma", 0x33, false},
        {"period", 0x34, false},    {"slash", 0x35, false},     {"kp_multiply", 0x37, false},
        {"kp7", 0x47, false},       {"kp8", 0x48, false},       {"kp9", 0x49, false},
        {"kp_minus", 0x4A, false},  {"kp4", 0x4B, false},       {"kp5", 0x4C, false},
        {"kp6", 0x4D, false},       {"kp_plus", 0x4E, false},   {"kp1", 0x4F, false},
        {"kp2", 0x50, false},       {"kp3", 0x51, false},       {"kp0", 0x52, false},
        {"kp_period", 0x53, false}, {"f11", 0x57, false},       {"f12", 0x58, false},
        {"kp_enter", 0x1C, true},   {"rctrl", 0x1D, true},      {"kp_divide", 0x35, true},
        {"ralt", 0x38, true},       {"home", 0x47, true},       {"up", 0x48, true},
        {"pageup", 0x49, true},     {"left", 0x4B, true},       {"right", 0x4D, true},
        {"end", 0x4F, true},        {"down", 0x50, true},       {"pagedown", 0x51, true},
        {"insert", 0x52, true},     {"delete", 0x53, true},     {"lgui", 0x5B, true},
        {"rgui", 0x5C, true},       {"menu", 0x5D, true},
    };
    static const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    // The digit row runs without gaps from "1" at 0x02 to "0" at 0x0B, which is why "0" stands
    // last.
    for (int i = 0; i < 10; ++i) t.push_back({digits[i], static_cast<std::uint8_t>(0x02 + i), false});
    static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // Codes rise by one along each letter row, so the row's first code is enough: "e", third in
    // its row, is 0x10 + 2 = 0x12.
    static const std::uint8_t starts[] = {0x10, 0x1E, 0x2C};
    // Static and of fixed size: the table keeps c_str() pointers into these strings, which would
    // dangle if the strings were local or moved in a growing vector.
    static std::string letters[26];
    int n = 0;
    for (int r = 0; r < 3; ++r) {
      for (int i = 0; rows[r][i]; ++i) {
        letters[n] = std::string(1, rows[r][i]);
        t.push_back({letters[n].c_str(), static_cast<std::uint8_t>(starts[r] + i), false});
        ++n;
      }
    }
    static const char* const fkeys[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"};
    // Gives f1 to f10 the codes 0x3B to 0x44; f11 and f12 do not follow on and stand in the list
    // above.
    for (int i = 0; i < 10; ++i) t.push_back({fkeys[i], static_cast<std::uint8_t>(0x3B + i), false});
    return t;
  }();
  return table;
}

std::optional<KeyInfo> find_key(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const KeyInfo& k : key_names()) {
    if (lower == k.name) return k;
  }
  bool extended = false;
  // Names come first, so a raw code is tried only for text that is no key name. "e0:0x48" gives
  // the same bytes as "up", but under the name "raw".
  std::string_view raw = lower;
  if (raw.substr(0, 3) == "e0:") {
    extended = true;
    raw.remove_prefix(3);
  }
  if (raw.substr(0, 2) == "0x") {
    raw.remove_prefix(2);
    unsigned v = 0;
    auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v, 16);
    // The whole rest must be hex and lie in 0x01 to 0x7F, because bit 7 marks a release; a bare
    // "0x" fails for want of digits.
    if (ec == std::errc() && end == raw.data() + raw.size() && v > 0 && v < 0x80) {
      return KeyInfo{"raw", static_cast<std::uint8_t>(v), extended};
    }
  }
  return std::nullopt;
}

std::vector<std::uint8_t> make_bytes(const KeyInfo& k) {
  if (k.extended) return {0xE0, k.code};
  return {k.code};
}

std::vector<std::uint8_t> break_bytes(const KeyInfo& k) {
  // A release is the make code with bit 7 set, and the E0 prefix stays as it is: esc 0x01 becomes
  // 0x81, up E0 48 becomes E0 C8.
  const auto b = static_cast<std::uint8_t>(k.code | 0x80);
  if (k.extended) return {0xE0, b};
  return {b};
}

}  // namespace vpc
