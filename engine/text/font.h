// The font: 256 narrow ASCII glyphs and the jamo glyph sets from which
// Hangul syllables are composed at draw time.
#pragma once
#include <cstdint>

struct Font {
  std::uint8_t* initial = nullptr;  // 8 sets of 20 initial consonants, 32 bytes a glyph
  std::uint8_t* medial = nullptr;   // 4 sets of 22 vowels
  std::uint8_t* final = nullptr;    // 4 sets of 28 final consonants
  std::uint8_t* ascii = nullptr;    // 256 glyphs of 8x16
};

constexpr int kFontInitialBytes = 5120;
constexpr int kFontMedialBytes = 2816;
constexpr int kFontFinalBytes = 3584;
constexpr int kFontAsciiBytes = 4096;
constexpr int kFontHangulBytes = kFontInitialBytes + kFontMedialBytes + kFontFinalBytes;
constexpr int kFontFileBytes = kFontAsciiBytes + kFontHangulBytes;

extern Font font;

void font_alloc();
void font_free();
// The font file: ascii, initial, medial and final banks in that order. A
// missing or short file leaves zeros where nothing was read.
void font_load(const char* name);
void font_load_split(const char* hangul_name, const char* ascii_name);
// Banks of the caller's; font_free leaves them alone.
void font_use_ascii(std::uint8_t* p);
void font_use_hangul(std::uint8_t* p);
