/*
 * Turns a two-byte Johab code into a 16x16 glyph by looking up three jamo and merging their
 * bitmaps in hangul_cell. The shape of each jamo depends on its neighbours, so hangul_split also
 * picks a glyph set for each. The cell is shared and overwritten by the next hangul_compose, so it
 * must be used before then.
 */
#include "engine/text/hangul.h"

#include <cstring>

#include "engine/text/font.h"
#include "engine/text/glyph.h"

namespace {

constexpr std::array<std::uint8_t, 32> build_initial() {
  std::array<std::uint8_t, 32> t{};
  for (int c = 2; c <= 20; ++c) t[c] = static_cast<std::uint8_t>(c - 1);
  return t;
}
constexpr std::array<std::uint8_t, 32> build_final() {
  std::array<std::uint8_t, 32> t{};
  for (int c = 2; c <= 17; ++c) t[c] = static_cast<std::uint8_t>(c - 1);
  // Code 18 is unused, so later codes shift by one more: 17 gives 16 and 19 gives 17.
  for (int c = 19; c <= 29; ++c) t[c] = static_cast<std::uint8_t>(c - 2);
  return t;
}

}  // namespace

const std::array<std::uint8_t, 32> initial_index = build_initial();
// The zeros at codes 0-2, 8, 9, 16, 17, 24, 25, 30 and 31 are gaps in the vowel field, and read as
// no vowel.
const std::array<std::uint8_t, 32> medial_index = {0, 0, 0,  1,  2,  3,  4,  5,  0,  0,  6,  7,  8,  9,  10, 11,
                                                   0, 0, 12, 13, 14, 15, 16, 17, 0,  0,  18, 19, 20, 21, 0,  0};
const std::array<std::uint8_t, 32> final_index = build_final();
// The medial set tables are indexed by the initial, the final and initial set tables by the
// medial. Open tables serve syllables without a final, closed ones those with a final.
const std::array<std::uint8_t, 20> medial_set_open = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
const std::array<std::uint8_t, 20> medial_set_closed = {0, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3};
const std::array<std::uint8_t, 22> final_set = {0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1};
const std::array<std::uint8_t, 22> initial_set_open = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0};
const std::array<std::uint8_t, 22> initial_set_closed = {0, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5};

static_assert(build_initial()[1] == 0 && build_initial()[2] == 1 && build_initial()[20] == 19 && build_initial()[21] == 0);
static_assert(build_final()[17] == 16 && build_final()[18] == 0 && build_final()[19] == 17 && build_final()[29] == 27);

std::uint8_t hangul_cell[32] = {};
std::uint8_t ascii_cell[16] = {};

JamoChoice hangul_split(std::uint8_t first, std::uint8_t second) {
  JamoChoice c{};
  // The top bit of `first` is masked off, then come three fields of five bits. For 0x88 0x61 the
  // fields are 2, 3 and 1, giving initial 1, medial 1 and no final, so the open tables apply.
  c.initial = initial_index[(first & 0x7C) >> 2];
  c.medial = medial_index[((first & 3) << 3) + (second >> 5)];
  c.final = final_index[second & 0x1F];
  c.final_set = final_set[c.medial];
  if (c.final == 0) {
    c.medial_set = medial_set_open[c.initial];
    c.initial_set = initial_set_open[c.medial];
  } else {
    c.medial_set = medial_set_closed[c.initial];
    c.initial_set = initial_set_closed[c.medial];
  }
  return c;
}

void hangul_compose(std::uint8_t first, std::uint8_t second) {
  const JamoChoice c = hangul_split(first, second);
  // glyph_merge only adds bits, so the previous syllable has to be cleared first.
  std::memset(hangul_cell, 0, sizeof hangul_cell);
  // Each set holds 20 glyphs of 32 bytes, so set 1, initial 3 starts at (20 + 3) * 32 = 736. Index
  // 0 or a null bank adds nothing.
  if (c.initial && font.initial) glyph_merge(font.initial + (c.initial_set * 20 + c.initial) * 32, hangul_cell, 32);
  if (c.medial && font.medial) glyph_merge(font.medial + (c.medial_set * 22 + c.medial) * 32, hangul_cell, 32);
  if (c.final && font.final) glyph_merge(font.final + (c.final_set * 28 + c.final) * 32, hangul_cell, 32);
}
