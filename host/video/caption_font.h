// The captions' font, drawn by our own code from the font kit that comes
// built in (assets/fontkit/QZ.FNT: Terminus's 8x16 code page 437 glyphs and
// jamo sets made from Noto Sans CJK, both under the SIL Open Font
// License): a Hangul syllable is composed from its jamo, Latin letters
// come from the 8x16 glyphs, anything else is a '?'.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace vpc {

struct TextMask {
  int width = 0;                      // pixels; 16 rows
  std::vector<std::uint8_t> ink;      // width x 16, 1 where the text has ink
};

inline constexpr int kCaptionFontHeight = 16;

// The UTF-8 text in one row of glyphs: 8 pixels a Latin character, 16 a
// Hangul one.
TextMask caption_font_draw(std::string_view utf8);

}  // namespace vpc
