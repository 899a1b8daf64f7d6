// UTF-8 to Johab: Hangul syllables to their 5-5-5 bit fields, ASCII as it
// is. At compile time, `johab<"...">` is the converted, zero-terminated
// text, and the build fails on a character it cannot take.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace johab_detail {

// Johab's medial field for the vowel index 1-21.
constexpr std::uint8_t kMedialCode[22] = {0,  3,  4,  5,  6,  7,  10, 11, 12, 13, 14,
                                          15, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29};

// The code point at s[i] (advancing i); -1 for malformed UTF-8.
constexpr long next_code_point(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + extra > s.size()) return -1;
  long cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if ((c & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  return cp;
}

// The Johab bytes of one code point: 1 or 2; 0 when it has none.
constexpr int encode(long cp, char* out) {
  if (cp >= 0 && cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0xAC00 || cp > 0xD7A3) return 0;
  const long s = cp - 0xAC00;
  const int l = static_cast<int>(s / 588), v = static_cast<int>(s % 588 / 28), t = static_cast<int>(s % 28);
  const int final_code = t == 0 ? 1 : (t <= 16 ? t + 1 : t + 2);
  const unsigned code = 0x8000u | static_cast<unsigned>(l + 2) << 10 | unsigned{kMedialCode[v + 1]} << 5 |
                        static_cast<unsigned>(final_code);
  out[0] = static_cast<char>(code >> 8);
  out[1] = static_cast<char>(code & 0xFF);
  return 2;
}

// The Johab length of a UTF-8 text; -1 when a character has no Johab form.
constexpr long length(std::string_view s) {
  long n = 0;
  char tmp[2] = {};
  for (std::size_t i = 0; i < s.size();) {
    const int k = encode(next_code_point(s, i), tmp);
    if (k == 0) return -1;
    n += k;
  }
  return n;
}

template <std::size_t N>
struct Utf8Literal {
  char text[N] = {};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

template <Utf8Literal L>
consteval auto convert() {
  constexpr long n = length(L.view());
  static_assert(n >= 0, "a character in this text has no Johab form");
  std::array<char, static_cast<std::size_t>(n) + 1> out{};
  std::size_t o = 0;
  const std::string_view s = L.view();
  for (std::size_t i = 0; i < s.size();) o += static_cast<std::size_t>(encode(next_code_point(s, i), out.data() + o));
  return out;
}

}  // namespace johab_detail

template <johab_detail::Utf8Literal L>
inline constexpr auto johab = johab_detail::convert<L>();

// At run time: nothing when a character has no Johab form.
inline std::optional<std::string> utf8_to_johab(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    char bytes[2];
    const int k = johab_detail::encode(johab_detail::next_code_point(s, i), bytes);
    if (k == 0) return std::nullopt;
    out.append(bytes, static_cast<std::size_t>(k));
  }
  return out;
}
