// The edition of the programs' texts: the Korean original, or our English
// one, drawn with the font's one-byte glyphs (so it shows with any font
// file, the original's too). Chosen once before the program runs; the
// scenes are the same code for both and only pick their table by it.
#pragma once

enum class Edition { korean, english };

extern Edition text_edition;

// The table of `edition` out of its Korean and English ones.
template <typename Table>
const Table& edition_table(const Table& korean, const Table& english) {
  return text_edition == Edition::english ? english : korean;
}
