#include "host/sinks/captions/johab_unicode.h"

namespace vpc {

namespace {

constexpr int kNone = -1;   // the field holds Johab's fill code
constexpr int kBad = -2;    // the field holds a code Johab leaves unassigned

// Initial field: 1 is the fill, 2-20 are the 19 initial consonants.
int initial_of(unsigned code) {
  if (code == 1) return kNone;
  if (code >= 2 && code <= 20) return static_cast<int>(code) - 2;
  return kBad;
}

// Medial field: 2 is the fill; the 21 vowels sit in 3-7, 10-15, 18-23 and
// 26-29 (six codes to a block of eight, the first block starting late).
int medial_of(unsigned code) {
  if (code == 2) return kNone;
  if (code >= 3 && code <= 7) return static_cast<int>(code) - 3;
  if (code >= 10 && code <= 15) return static_cast<int>(code) - 5;
  if (code >= 18 && code <= 23) return static_cast<int>(code) - 7;
  if (code >= 26 && code <= 29) return static_cast<int>(code) - 9;
  return kBad;
}

// Final field: 1 is the fill, 2-17 the first 16 finals, 19-29 the other 11.
int final_of(unsigned code) {
  if (code == 1) return kNone;
  if (code >= 2 && code <= 17) return static_cast<int>(code) - 1;
  if (code >= 19 && code <= 29) return static_cast<int>(code) - 2;
  return kBad;
}

// Hangul compatibility jamo of the initial consonants, the vowels follow
// in order from U+314F, and of the final consonants (index 1-27).
constexpr char32_t kInitialJamo[19] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                       0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                       0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
constexpr char32_t kFirstVowelJamo = 0x314F;
constexpr char32_t kFinalJamo[28] = {0,      0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136,
                                     0x3137, 0x3139, 0x313A, 0x313B, 0x313C, 0x313D, 0x313E,
                                     0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145, 0x3146,
                                     0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
constexpr char32_t kHangulFiller = 0x3164;
constexpr char32_t kFirstSyllable = 0xAC00;

}  // namespace

char32_t johab_code_point(unsigned char first, unsigned char second) {
  if (first < 0x80) return kReplacementCharacter;
  const unsigned code = static_cast<unsigned>(first) << 8 | second;
  const int l = initial_of(code >> 10 & 0x1F);
  const int v = medial_of(code >> 5 & 0x1F);
  const int t = final_of(code & 0x1F);
  if (l == kBad || v == kBad || t == kBad) return kReplacementCharacter;
  if (l >= 0 && v >= 0) {
    return kFirstSyllable + static_cast<char32_t>((l * 21 + v) * 28 + (t == kNone ? 0 : t));
  }
  // Not a syllable: one jamo alone, or the all-fill code.
  if (l >= 0 && t == kNone) return kInitialJamo[l];
  if (v >= 0 && l == kNone && t == kNone) return kFirstVowelJamo + static_cast<char32_t>(v);
  if (t >= 0 && l == kNone && v == kNone) return kFinalJamo[t];
  if (l == kNone && v == kNone && t == kNone) return kHangulFiller;
  return kReplacementCharacter;  // an initial with a final but no vowel, and the like
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string johab_to_utf8(std::string_view johab) {
  std::string out;
  for (std::size_t i = 0; i < johab.size(); ++i) {
    const auto b = static_cast<unsigned char>(johab[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if (i + 1 < johab.size()) {
      append_utf8(out, johab_code_point(b, static_cast<unsigned char>(johab[++i])));
    } else {
      append_utf8(out, kReplacementCharacter);
    }
  }
  return out;
}

}  // namespace vpc
