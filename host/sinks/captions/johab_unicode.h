// Johab to Unicode by the standard Johab code points: a two-byte code's
// 5-bit initial, medial and final fields name Unicode's jamo, and a full
// syllable is composed by Unicode's formula. Lone jamo become Hangul
// compatibility jamo; a code Johab does not assign becomes U+FFFD.
#pragma once
#include <string>
#include <string_view>

namespace vpc {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point of one two-byte Johab code (first byte 80h or above).
char32_t johab_code_point(unsigned char first, unsigned char second);

// A string of one-byte ASCII and two-byte Johab codes, as the programs'
// text renderers take it, in UTF-8. A lead byte without its second byte
// is U+FFFD.
std::string johab_to_utf8(std::string_view johab);

// One code point appended in UTF-8.
void append_utf8(std::string& out, char32_t cp);

}  // namespace vpc
