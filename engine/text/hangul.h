// Johab codes split into jamo, the glyph sets each jamo is drawn from, and
// the syllable composed into one 16x16 cell.
#pragma once
#include <array>
#include <cstdint>

extern const std::array<std::uint8_t, 32> initial_index;
extern const std::array<std::uint8_t, 32> medial_index;
extern const std::array<std::uint8_t, 32> final_index;
extern const std::array<std::uint8_t, 20> medial_set_open;
extern const std::array<std::uint8_t, 20> medial_set_closed;
extern const std::array<std::uint8_t, 22> final_set;
extern const std::array<std::uint8_t, 22> initial_set_open;
extern const std::array<std::uint8_t, 22> initial_set_closed;

extern std::uint8_t hangul_cell[32];
extern std::uint8_t ascii_cell[16];

// The jamo indices of a two-byte code and the sets chosen for them.
struct JamoChoice {
  int initial, medial, final;              // indices, 0 for none
  int initial_set, medial_set, final_set;  // sets
};
JamoChoice hangul_split(std::uint8_t first, std::uint8_t second);
void hangul_compose(std::uint8_t first, std::uint8_t second);
