// The font's four glyph banks.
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
constexpr int kFontFileBytes = kFontAsciiBytes + kFontInitialBytes + kFontMedialBytes + kFontFinalBytes;

extern Font font;

void font_alloc();
void font_free();
// The font file: ascii, initial, medial and final banks in that order.
void font_load(const char* name);
