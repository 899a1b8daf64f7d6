/*
 * Turns UTF-8 into a one-row ink mask: the text is decoded to code points, their widths are summed
 * to size the mask, then glyphs are laid left to right. Both passes must give a character the same
 * width, or glyphs would land outside their place.
 */
#include "host/video/caption_font.h"

#include <array>
#include <cstddef>

namespace vpc {

extern const unsigned char kCaptionFont[];  // assets/fontkit/QZ.FNT, built in
extern const std::size_t kCaptionFont_size;

namespace {

// The font file's banks: 256 narrow glyphs, then 8 initial sets of 20,
// 4 medial sets of 22 and 4 final sets of 28 wide glyphs.
constexpr std::size_t kAscii = 0, kInitial = 4096, kMedial = 9216, kFinal = 12032, kFontBytes = 15616;

// The sets each jamo is taken from, by the syllable's other jamo (the
// font kit's layout): indices as in the font, 0 for none.
constexpr std::array<std::uint8_t, 20> kMedialSetOpen = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
constexpr std::array<std::uint8_t, 20> kMedialSetClosed = {0, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3};
constexpr std::array<std::uint8_t, 22> kFinalSet = {0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1};
constexpr std::array<std::uint8_t, 22> kInitialSetOpen = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0};
constexpr std::array<std::uint8_t, 22> kInitialSetClosed = {0, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5};

// Null when the data is shorter than its banks, since put_glyph checks no bounds; the caller then
// gets a blank mask of the right width.
const unsigned char* font() { return kCaptionFont_size >= kFontBytes ? kCaptionFont : nullptr; }

// Advances i past what it read. A stray continuation byte, or a lead byte whose sequence runs past
// the end, uses up one byte and gives '?'. EA B0 80 gives 0xA, then 0x2B0, then 0xAC00.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) > s.size()) return '?';
  char32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

// Sets ink and never clears it, so the jamo of one syllable can be laid over each other. The top
// bit is the leftmost pixel.
void put_glyph(TextMask& m, int x, const unsigned char* glyph, int width) {
  const int bytes = width / 8;
  for (int r = 0; r < kCaptionFontHeight; ++r) {
    for (int k = 0; k < width; ++k) {
      if (glyph[r * bytes + k / 8] & (0x80 >> (k % 8))) m.ink[static_cast<std::size_t>(r * m.width + x + k)] = 1;
    }
  }
}

}  // namespace

TextMask caption_font_draw(std::string_view utf8) {
  std::vector<char32_t> text;
  for (std::size_t i = 0; i < utf8.size();) text.push_back(next_code_point(utf8, i));
  TextMask m;
  for (char32_t cp : text) m.width += cp >= 0xAC00 && cp <= 0xD7A3 ? 16 : 8;
  m.ink.assign(static_cast<std::size_t>(m.width) * kCaptionFontHeight, 0);
  const unsigned char* f = font();
  if (!f) return m;
  int x = 0;
  for (char32_t cp : text) {
    if (cp >= 0xAC00 && cp <= 0xD7A3) {
      const int s = static_cast<int>(cp - 0xAC00);
      // Syllables are ordered by initial, medial, final: 588 = 21 x 28 per initial. U+D55C is s =
      // 10588, so i = 19, v = 1, t = 4, taking initial set 5, medial set 3 and final set 0. A t of
      // 0 means no final.
      const int i = s / 588 + 1, v = s % 588 / 28 + 1, t = s % 28;  // the font's jamo indices
      const int initial_set = t ? kInitialSetClosed[v] : kInitialSetOpen[v];
      const int medial_set = t ? kMedialSetClosed[i] : kMedialSetOpen[i];
      put_glyph(m, x, f + kInitial + static_cast<std::size_t>(initial_set * 20 + i) * 32, 16);
      put_glyph(m, x, f + kMedial + static_cast<std::size_t>(medial_set * 22 + v) * 32, 16);
      if (t) put_glyph(m, x, f + kFinal + static_cast<std::size_t>(kFinalSet[v] * 28 + t) * 32, 16);
      x += 16;
    } else {
      const char32_t c = cp >= 0x20 && cp < 0x7F ? cp : U'?';
      put_glyph(m, x, f + kAscii + static_cast<std::size_t>(c) * 16, 8);
      x += 8;
    }
  }
  return m;
}

}  // namespace vpc
