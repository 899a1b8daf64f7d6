// Engine operations against values worked out by hand, or by a small model
// written here from the rule the operation follows, never from the code
// under test: the span scaler's stepping, the one-byte range of the text
// renderers, outline masks, glyph sets and colour modes, the constant
// tables, the effect player's milliseconds and its tick by tick timeline,
// the speaker's tone and the pointer shapes.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/mouse.h"
#include "engine/sound/music.h"
#include "engine/sound/speaker.h"
#include "engine/sound/speaker_effects.h"
#include "engine/sprite/rotate.h"
#include "engine/text/font.h"
#include "engine/text/glyph.h"
#include "engine/text/hangul.h"
#include "engine/text/text.h"
#include "engine/video/blit.h"
#include "engine/video/pages.h"
#include "tests/span_model.h"
#include "tests/support.h"

namespace {

// --- The span scaler --------------------------------------------------------

// The source index each destination pixel got, modulo 255 (the source
// holds 1 + index mod 255: never 0).
std::vector<int> scaled(int first, int last, int start, int end) {
  std::uint8_t src[400], dst[400] = {};
  for (int i = 0; i < 400; ++i) src[i] = static_cast<std::uint8_t>(1 + i % 255);
  blit_span_scaled(src, first, last, dst, start, end);
  std::vector<int> out;
  for (int d = start; d < end; ++d) out.push_back(dst[d] - 1);
  return out;
}
std::vector<int> mod255(std::vector<int> v) {
  for (int& i : v) i %= 255;
  return v;
}

// Catches span-scaler-starts-at-half: 4 source pixels onto a span of 10
// read 0 1 1 2 2 2 3 3 4, the last one past `last`.
TEST(SpanScalerByHand, FourSourcePixelsOntoASpanOfTen) {
  struct Case {
    int first, last, start, end;
    std::vector<int> want;
  };
  const Case cases[] = {
      {0, 3, 0, 9, {0, 1, 1, 2, 2, 2, 3, 3, 4}},     // 4 onto 10: the last reads last + 1
      {0, 9, 0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},     // equal: first + 1 on
      {0, 9, 0, 4, {2, 4, 6, 8}},                    // 10 onto 5: every second
      {5, 6, 20, 23, {5, 6, 6}},                     // 2 onto 4, away from 0
      {0, 2, 0, 6, {0, 1, 1, 2, 2, 3}},              // 3 onto 7
      {0, 0, 0, 3, {0, 0, 1}},                       // 1 onto 4: half is 2
      {0, 9, 3, 3, {}},                              // end = start: nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scaled(c.first, c.last, c.start, c.end), c.want) << c.first << ".." << c.last << " onto " << c.start
                                                                << ".." << c.end;
    EXPECT_EQ(span_indices(c.first, c.last, c.start, c.end), c.want) << "the model itself";
  }
}

// Every row of the prologue's trapezoid (source 50..259 onto e + 30 up to
// 289 - e) reads what the stepping rule says, and never past 259 (catches
// span-scaler-starts-at-half on every span width the opening uses).
TEST(SpanScalerByHand, TheTrapezoidsRowsStayInsideTheirSourceColumns) {
  for (int n = 169; n >= 30; --n) {
    const int e = (169 - n) * 2 / 3;
    const std::vector<int> want = span_indices(50, 259, e + 30, 289 - e);
    ASSERT_EQ(scaled(50, 259, e + 30, 289 - e), mod255(want)) << "row " << n;
    ASSERT_LE(want.back(), 259) << "row " << n;
    ASSERT_GE(want.front(), 50) << "row " << n;
  }
}

// Transparent: a source 0 leaves the destination (span-scaler-opaque).
TEST(SpanScalerByHand, ZeroSourcePixelsLeaveTheDestination) {
  const std::uint8_t src[6] = {0, 7, 0, 9, 0, 0};
  std::uint8_t dst[6] = {5, 5, 5, 5, 5, 5};
  blit_span_scaled(src, 0, 4, dst, 0, 4);  // equal spans: destination 0..3 from source 1..4
  EXPECT_EQ(std::vector<int>(dst, dst + 6), (std::vector<int>{7, 5, 9, 5, 5, 5}));
}

// --- Text on the edge of the one-byte range ---------------------------------

// A page to draw on, and a font whose glyph 7Fh is a solid box, whose 'A'
// has one ink pixel at (0, 0) and whose jamo banks are empty: a two-byte
// code draws nothing.
class TextPageTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    page = std::make_unique<Page>();
    std::memset(page->pixels, 0, kPageBytes);
    saved = draw_target;
    draw_target = page.get();
    font_alloc();
    std::memset(font.ascii, 0, kFontAsciiBytes);
    std::memset(font.initial, 0, kFontInitialBytes);
    std::memset(font.medial, 0, kFontMedialBytes);
    std::memset(font.final, 0, kFontFinalBytes);
    std::memset(font.ascii + 0x7F * 16, 0xFF, 16);
    font.ascii['A' * 16] = 0x80;
  }
  void TearDown() override {
    font_free();
    draw_target = saved;
    MachineTest::TearDown();
  }
  // The columns of row 0 that hold ink.
  std::string row0() const {
    std::string s;
    for (int x = 0; x < 40; ++x) s += page->pixels[x] ? '#' : '.';
    return s;
  }
  std::unique_ptr<Page> page;
  Page* saved = nullptr;
};

using Renderer = std::uint16_t (*)(const char*);
std::uint16_t shaded(const char* s) { return text_draw_shaded(0, 0, s, 100); }
std::uint16_t styled(const char* s) { return text_draw(0, 0, s, 100, 0); }
std::uint16_t typed(const char* s) { return text_type(0, 0, s, 100, 0); }

// Catches one-byte-range-stops-at-7e: 7Fh is the last one-byte character,
// 80h the first lead byte; each renderer steps 8 after 7Fh and 16 after a
// two-byte code, and returns the byte length.
TEST_F(TextPageTest, SevenFIsOneByteAndEightyLeadsTwo) {
  struct Case {
    const char* text;
    const char* row0;  // columns 0..39 of row 0
    int length;
  };
  const Case cases[] = {
      {"\x7F" "A", "#########...............................", 2},  // box, then A at 8
      {"A\x7F" "A", "#.......#########.......................", 3},
      {"\x80" "A" "A", "................#.......................", 3},  // 80 41 is one code: A at 16
      {"\x7F\x7F", "################........................", 2},
  };
  const std::pair<const char*, Renderer> renderers[] = {{"text_draw_shaded", shaded}, {"text_draw", styled},
                                                        {"text_type", typed}};
  for (const auto& [name, draw] : renderers) {
    for (const Case& c : cases) {
      std::memset(page->pixels, 0, kPageBytes);
      EXPECT_EQ(draw(c.text), c.length) << name;
      EXPECT_EQ(row0(), c.row0) << name << " on " << std::string(c.text).size() << " bytes";
    }
  }
}

// The one-byte renderers take 80h as one character too (the glyph of 80h is
// empty here): 'A' after it lands 8 on (catches ascii-renderer-wide-step).
TEST_F(TextPageTest, TheOneByteRenderersTakeEveryByteAlone) {
  EXPECT_EQ(text_draw_ascii(0, 0, "\x80" "A", 100, 0), 2);
  EXPECT_EQ(row0(), "........#...............................");
}

// --- Outline masks and glyph sets -------------------------------------------

// The outline by its definition: the pixels that are not ink and touch ink
// in any of the eight directions inside the glyph's box, a neighbour taken
// only within the same byte of its row (no ink crosses the halves of a wide
// row).
std::vector<std::uint8_t> outline_by_definition(const std::vector<std::uint8_t>& g, int bytes_per_row) {
  const int w = 8 * bytes_per_row;
  auto ink = [&](int r, int c) { return (g[r * bytes_per_row + c / 8] >> (7 - c % 8)) & 1; };
  std::vector<std::uint8_t> o(g.size(), 0);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < w; ++c) {
      if (ink(r, c)) continue;
      bool touches = false;
      for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if (rr >= 0 && rr < 16 && cc >= 0 && cc / 8 == c / 8 && ink(rr, cc)) touches = true;
        }
      }
      if (touches) o[r * bytes_per_row + c / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
    }
  }
  return o;
}

// Catches outline-not-into-last-row: sparse and dense patterns, ink on every
// edge of the box, narrow and wide.
TEST(OutlineByDefinition, EveryPatternGetsTheRingAroundItsInk) {
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  for (const int bytes : {1, 2}) {
    for (int pattern = 0; pattern < 200; ++pattern) {
      std::vector<std::uint8_t> g(16 * bytes);
      for (auto& b : g) b = pattern % 2 ? next() & next() & next() : next();  // sparse or dense
      if (pattern == 0) std::fill(g.begin(), g.end(), 0xFF);
      const std::vector<std::uint8_t> want = outline_by_definition(g, bytes);
      glyph_outline(g.data(), 16 * bytes);
      ASSERT_EQ(g, want) << bytes * 8 << " wide, pattern " << pattern;
    }
  }
}

// The glyph-set table row by row, by vowel (initial ㄱ, open and closed with
// final ㄱ), and the medial sets by initial consonant (vowel ㅏ). Catches
// closed-i-takes-set-6.
TEST(GlyphSetTable, EveryVowelAndEveryInitialTakesItsSets) {
  // medial index 1..21: final set, initial set open, initial set closed.
  const int by_vowel[22][3] = {{0, 0, 0}, {0, 0, 5}, {2, 0, 5}, {0, 0, 5}, {2, 0, 5}, {1, 0, 5}, {2, 0, 5}, {1, 0, 5},
                               {2, 0, 5}, {3, 1, 6}, {0, 3, 7}, {2, 3, 7}, {1, 3, 7}, {3, 1, 6}, {3, 2, 6}, {1, 4, 7},
                               {2, 4, 7}, {1, 4, 7}, {3, 2, 6}, {3, 1, 6}, {1, 3, 7}, {1, 0, 5}};
  // The Johab medial codes of indices 1..21 (3-7, 10-15, 18-23, 26-29).
  const int medial_code[22] = {0, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
  auto split = [](int ic, int mc, int fc) {
    return hangul_split(static_cast<std::uint8_t>(0x80 | ic << 2 | mc >> 3), static_cast<std::uint8_t>((mc & 7) << 5 | fc));
  };
  for (int m = 1; m <= 21; ++m) {
    const JamoChoice open = split(2, medial_code[m], 1), closed = split(2, medial_code[m], 2);
    ASSERT_EQ(open.medial, m);
    ASSERT_EQ(closed.final, 1);
    EXPECT_EQ(open.initial_set, by_vowel[m][1]) << "vowel " << m << ", open";
    EXPECT_EQ(closed.initial_set, by_vowel[m][2]) << "vowel " << m << ", closed";
    EXPECT_EQ(closed.final_set, by_vowel[m][0]) << "vowel " << m;
  }
  for (int i = 1; i <= 19; ++i) {
    const JamoChoice open = split(i + 1, 3, 1), closed = split(i + 1, 3, 2);
    ASSERT_EQ(open.initial, i);
    const bool like_giyeok = i == 1 || i == 16;  // ㄱ and ㅋ
    EXPECT_EQ(open.medial_set, like_giyeok ? 0 : 1) << "initial " << i;
    EXPECT_EQ(closed.medial_set, like_giyeok ? 2 : 3) << "initial " << i;
  }
}

// --- Colour modes and the constant tables -----------------------------------

// The colour of pixel (row r, column k) in each colour mode, low 8 bits.
int mode_colour(int mode, int b, int r, int k) {
  switch (mode) {
    case 1:
    case 7:
      return (b + r) & 0xFF;
    case 2:
    case 3:
      return (r < 8 ? b + r : b + 14 - r) & 0xFF;
    case 4:
      return (b + k) & 0xFF;
    case 5:
      return (b + r / 2 + k / 2) & 0xFF;
    case 6:
      return (b + r + k) & 0xFF;
    default:
      return b;
  }
}

// Every pixel of a solid glyph, narrow and wide, in every mode of the table
// and on bases that wrap past 255 (catches mode2-turns-a-row-late).
TEST_F(TextPageTest, EveryColourModeByItsTable) {
  std::uint8_t solid[32];
  std::memset(solid, 0xFF, sizeof solid);
  for (const int width : {8, 16}) {
    for (const int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 100, 127}) {
      for (const int base : {0, 100, 250}) {
        glyph_draw(0, 0, solid, width, static_cast<std::uint8_t>(base), static_cast<std::uint8_t>(mode));
        for (int r = 0; r < 16; ++r) {
          for (int k = 0; k < width; ++k) {
            ASSERT_EQ(page->pixels[r * 320 + k], mode_colour(mode, base, r, k))
                << "mode " << mode << ", base " << base << ", width " << width << " at row " << r << ", column " << k;
          }
        }
      }
    }
  }
}

// Entry i of the speaker's table is the nearest integer to
// 440 x 2^((i - 57) / 12); of the sine table, to 8192 x sin(i degrees)
// (catches speaker-freq-truncated, which the table's spot checks let by).
TEST(ConstantTables, SpeakerFrequenciesAndSinesByTheirRules) {
  for (int i = 0; i < 96; ++i) {
    EXPECT_EQ(speaker_freq[i], std::lround(440.0 * std::pow(2.0, (i - 57) / 12.0))) << "note " << i;
  }
  for (int i = 0; i <= 90; ++i) {
    EXPECT_EQ(sine_table[i], std::lround(8192.0 * std::sin(i * M_PI / 180.0))) << i << " degrees";
  }
}

// --- Speaker effects --------------------------------------------------------

using EffectTicksByHand = MachineTest;

// A length of m ms is m x 256 / 1000 clock ticks, truncated (catches
// effect-ms-rounded and effect-ms-per-1024).
TEST_F(EffectTicksByHand, MillisecondsBecomeTicksTruncated) {
  effects_enabled = 1;
  struct Case {
    int ms, ticks;
  };
  const Case cases[] = {{0, 0},   {3, 0},   {4, 1},     {7, 1},     {8, 2},    {10, 2},  {11, 2},
                        {12, 3},  {100, 25}, {125, 32}, {128, 32},  {129, 33}, {250, 64}, {254, 65},
                        {255, 65}};
  EffectRecord r{};
  for (const Case& c : cases) {
    r[21] = static_cast<std::uint8_t>(c.ms);
    r[22] = static_cast<std::uint8_t>(255 - c.ms);
    ASSERT_EQ(effect_start(&r), 1);
    EXPECT_EQ(effect_on_ticks, static_cast<std::uint32_t>(c.ticks)) << c.ms << " ms";
    const int gap_ms = 255 - c.ms;
    EXPECT_EQ(effect_off_ticks, static_cast<std::uint32_t>(gap_ms * 256 / 1000)) << gap_ms << " ms";
  }
  effect_active = 0;
  effects_enabled = 0;
}

// What the speaker does after each clock tick of an effect, from the
// player's rules: the first tone begins at the first tick; a tone of n ticks
// sounds n + 1 ticks (none when n is 0); the tick that ends it begins the
// gap, which lasts its length + 1 ticks (none when 0); no gap after the last
// tone. 0 is silence; a tone of 18 Hz or less is silent.
std::vector<int> effect_timeline(const EffectRecord& r) {
  const int n = r[21] * 256 / 1000, g = r[22] * 256 / 1000;
  std::vector<int> out;
  for (int k = 0; k < 20; ++k) {
    const int hz = r[k] * r[20];
    if (n > 0) out.insert(out.end(), n + 1, hz > 18 ? hz : 0);
    if (k == 19) {
      out.push_back(0);  // the tick that ends the last tone ends the effect
    } else if (g > 0) {
      out.insert(out.end(), g + 1, 0);
    }
  }
  return out;
}

// Catches effect-19-tones, effect-multiplier-is-length and the lengths:
// every tone at value x multiplier Hz (the speaker's divisor 1193181 / Hz)
// for exactly its ticks.
TEST_F(EffectTicksByHand, EachTickOfAnEffectAsTheRulesSayIt) {
  vpc::Machine& machine = m();
  effects_enabled = 1;
  struct Case {
    std::uint8_t multiplier, tone_ms, gap_ms;
  };
  for (const Case c : {Case{10, 10, 10}, Case{7, 20, 0}, Case{3, 4, 30}, Case{50, 0, 8}, Case{1, 255, 4}}) {
    EffectRecord r{};
    for (int k = 0; k < 20; ++k) r[k] = static_cast<std::uint8_t>(3 + 11 * k);  // 3 x 1 Hz: silent
    r[20] = c.multiplier;
    r[21] = c.tone_ms;
    r[22] = c.gap_ms;
    const std::vector<int> want = effect_timeline(r);
    ASSERT_EQ(effect_start(&r), 1);
    std::vector<int> got;
    while (effect_active && got.size() < 10000) {
      effect_step();
      const bool on = machine.system_port.speaker_bits() == 3;
      got.push_back(on ? static_cast<int>(1193181 / machine.pit.channel(2).divisor) : 0);
    }
    // The divisor is 1193181 / hz truncated; map the model's hz the same way.
    std::vector<int> want_seen;
    for (const int hz : want) want_seen.push_back(hz ? static_cast<int>(1193181 / (1193181 / hz)) : 0);
    EXPECT_EQ(got, want_seen) << "multiplier " << int(c.multiplier) << ", " << int(c.tone_ms) << "/"
                              << int(c.gap_ms) << " ms";
  }
  effects_enabled = 0;
}

using SpeakerToneByHand = MachineTest;

// Catches speaker-18hz-sounds: a tone loads channel 2 with 1193181 / Hz and
// opens the gate; 18 Hz or less leaves the speaker as it was, off or on.
TEST_F(SpeakerToneByHand, EighteenHertzOrLessLeavesTheSpeakerAsItWas) {
  vpc::Machine& machine = m();
  struct Case {
    int hz;
    bool before_on;  // the speaker sounding 440 Hz before the call
    bool on;
    std::uint32_t divisor;
  };
  const Case cases[] = {{0, false, false, 65536}, {1, false, false, 65536}, {18, false, false, 65536},
                        {19, false, true, 62799}, {440, false, true, 2711},  {62500, false, true, 19},
                        {18, true, true, 2711},   {5, true, true, 2711},    {20, true, true, 59659}};
  for (const Case& c : cases) {
    speaker_off();
    if (c.before_on) speaker_tone(440);
    const std::uint32_t before = machine.pit.channel(2).divisor;
    speaker_tone(static_cast<std::uint16_t>(c.hz));
    EXPECT_EQ(machine.system_port.speaker_bits() == 3, c.on) << c.hz << " Hz";
    EXPECT_EQ(machine.pit.channel(2).divisor, c.on && !(c.before_on && c.hz <= 18) ? c.divisor : before) << c.hz;
  }
  speaker_off();
  EXPECT_EQ(machine.system_port.speaker_bits(), 0);
}

// --- The pointer shapes ------------------------------------------------------

// The three pointers pixel by pixel as their table draws them: . is 0
// (transparent), x colour 15, o colour 31 (catches hand-row-7-shifted).
TEST(PointerShapes, EachAsItsTableDrawsIt) {
  using Rows = std::array<const char*, 16>;
  const Rows arrow = {
      "oo..............",
      "oxo.............",
      "oxxo............",
      "oxxxo...........",
      "oxxxxo..........",
      "oxxxxxo.........",
      "oxxxxxxo........",
      "oxxxxxxxo.......",
      "oxxxxxxxxo......",
      "oxxxxxooooo.....",
      "oxxoxxo.........",
      "oxo.oxxo........",
      "oo..oxxo........",
      "o....oxxo.......",
      ".....oxxo.......",
      "......ooo......."};
  const Rows hand = {
      "...x............",
      "..xox...........",
      "..xox...........",
      "..xox...........",
      "..xox...........",
      "..xoxxxxx.......",
      "..xoxoxoxx......",
      ".xxoxoxoxox.....",
      "xoxoxoxoxox.....",
      "xoxooooooox.....",
      "xoxooooooox.....",
      "xooooooooox.....",
      ".xxooooooox.....",
      "..xxxxxxxx......",
      ".xoooooooox.....",
      "..xxxxxxxx......"};
  const Rows small_arrow = {
      "oo..............",
      "oxo.............",
      "oxxo............",
      "oxxxo...........",
      "oxxxxo..........",
      "oxxxxxo.........",
      "oooxxo..........",
      "...oxxo.........",
      "....oo..........",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................"};
  const std::pair<const Image*, const Rows*> shapes[] = {{&arrow_pointer, &arrow}, {&hand_pointer, &hand},
                                                        {&small_arrow_pointer, &small_arrow}};
  for (const auto& [image, rows] : shapes) {
    ASSERT_EQ(image_width(*image), 16);
    ASSERT_EQ(image_height(*image), 16);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const char c = (*rows)[y][x];
        ASSERT_EQ(image_pixels(*image)[y * 16 + x], c == 'x' ? 15 : c == 'o' ? 31 : 0)
            << "shape from " << (*rows)[0] << " at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
