// Hangul composition, glyphs and colour modes, the renderers, line input.
#include <iconv.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/input/keyboard.h"
#include "engine/text/font.h"
#include "engine/text/glyph.h"
#include "engine/text/hangul.h"
#include "engine/text/johab.h"
#include "engine/text/line_input.h"
#include "engine/text/text.h"
#include "engine/video/pages.h"
#include "host/input/key_script.h"
#include "host/input/keys.h"
#include "tests/support.h"

namespace {

// glibc's own JOHAB conversion of one syllable.
bool iconv_johab(char32_t syllable, std::uint8_t out[2]) {
  static iconv_t cd = iconv_open("JOHAB", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char in[4] = {static_cast<char>(syllable), static_cast<char>(syllable >> 8), static_cast<char>(syllable >> 16), 0};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  std::size_t il = 4, ol = 2;
  return iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && ol == 0;
}

TEST(Hangul, EverySyllableSplitsIntoItsUnicodeJamo) {
  int checked = 0;
  for (char32_t s = 0xAC00; s <= 0xD7A3; ++s) {
    std::uint8_t code[2];
    ASSERT_TRUE(iconv_johab(s, code)) << std::hex << static_cast<std::uint32_t>(s);
    const JamoChoice c = hangul_split(code[0], code[1]);
    const int n = static_cast<int>(s - 0xAC00);
    ASSERT_EQ(c.initial, n / 588 + 1) << std::hex << static_cast<std::uint32_t>(s);
    ASSERT_EQ(c.medial, n % 588 / 28 + 1) << std::hex << static_cast<std::uint32_t>(s);
    ASSERT_EQ(c.final, n % 28) << std::hex << static_cast<std::uint32_t>(s);
    // Our own converter says the same as glibc.
    char utf8[4] = {static_cast<char>(0xE0 | (s >> 12)), static_cast<char>(0x80 | ((s >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (s & 0x3F)), 0};
    ASSERT_EQ(*utf8_to_johab(utf8), std::string(reinterpret_cast<char*>(code), 2));
    ++checked;
  }
  EXPECT_EQ(checked, 11172);
  EXPECT_EQ(utf8_to_johab("é"), std::nullopt);
  constexpr auto compiled = johab<"가A">;
  EXPECT_EQ(std::string(compiled.data()), "\x88\x61" "A");
}

TEST(Hangul, GlyphSetsChosenByTheSyllable) {
  struct Case {
    std::uint16_t code;
    int initial, medial, final;              // indices
    int initial_set, medial_set, final_set;  // sets, where a jamo is drawn
  };
  const Case cases[] = {
      {0x8861, 1, 1, 0, 0, 0, -1},   // 가: open
      {0x8865, 1, 1, 4, 5, 2, 0},    // 간: closed
      {0x89A1, 1, 9, 0, 1, 0, -1},   // 고
      {0xB681, 12, 14, 0, 2, 1, -1}, // 우
      {0x89C1, 1, 10, 0, 3, 0, -1},  // 과
      {0x8AA1, 1, 15, 0, 4, 0, -1},  // 궈
      {0x8841, 1, 0, 0, 0, -1, -1},  // the lone ㄱ
      {0xC461, 16, 1, 0, 0, 0, -1},  // 카: ㅋ goes with ㄱ
      {0xC477, 16, 1, 21, 5, 2, 0},  // 캉
      {0x8465, 0, 1, 4, -1, 0, 0},   // no initial: medial set as for none
      {0x8872, 1, 1, 0, 0, 0, -1},   // final code 18: unassigned, not drawn
      {0x8901, 1, 0, 0, 0, -1, -1},  // medial code 8: unassigned
  };
  for (const Case& c : cases) {
    const JamoChoice j = hangul_split(static_cast<std::uint8_t>(c.code >> 8), static_cast<std::uint8_t>(c.code));
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    EXPECT_EQ((std::vector<int>{j.initial, j.medial, j.final}), (std::vector<int>{c.initial, c.medial, c.final}));
    const auto want = [](int set, int got) { return set < 0 ? got : set; };  // -1: not drawn, any set
    EXPECT_EQ(j.initial_set, want(c.initial_set, j.initial_set));
    EXPECT_EQ(j.medial_set, want(c.medial_set, j.medial_set));
    EXPECT_EQ(j.final_set, want(c.final_set, j.final_set));
  }
}

TEST(Glyph, OutlineStaysInsideTheBoxAndTheHalvesOfAWideRow) {
  std::uint8_t narrow[16] = {};
  narrow[15] = 0x18;  // ink on the last row
  glyph_outline(narrow, 16);
  EXPECT_EQ(narrow[14], 0x3C);
  EXPECT_EQ(narrow[15], 0x24);
  std::uint8_t wide[32] = {};
  wide[2 * 8] = 0x01;  // row 8, column 7
  glyph_outline(wide, 32);
  for (int r : {7, 8, 9}) EXPECT_EQ(wide[2 * r + 1], 0) << "column 8 of row " << r;
  EXPECT_EQ(wide[2 * 7], 0x03);
  EXPECT_EQ(wide[2 * 8], 0x02);
}

class TextTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    page = std::make_unique<Page>();
    std::fill_n(page->pixels, kPageBytes, 0xEE);
    saved = draw_target;
    draw_target = page.get();
    font_alloc();
    for (int i = 0; i < kFontAsciiBytes; ++i) font.ascii[i] = 0xFF;  // every glyph a solid box
    for (int i = 0; i < kFontInitialBytes; ++i) font.initial[i] = 0xFF;
  }
  void TearDown() override {
    font_free();
    draw_target = saved;
    MachineTest::TearDown();
  }
  std::uint8_t px(int x, int y) const { return page->pixels[y * 320 + x]; }
  std::unique_ptr<Page> page;
  Page* saved = nullptr;
};

TEST_F(TextTest, ColourModes) {
  std::uint8_t solid[32];
  std::memset(solid, 0xFF, 32);
  struct Case {
    std::uint8_t mode, base;
    int x, y, want;  // a pixel of the 16x16 box at the origin
  };
  for (const Case c : {Case{0, 9, 5, 5, 9}, Case{1, 10, 0, 3, 13}, Case{2, 0, 0, 15, 255}, Case{2, 0, 0, 8, 6},
                       Case{4, 10, 7, 9, 17}, Case{5, 10, 3, 5, 13}, Case{6, 250, 5, 3, 2}, Case{9, 4, 15, 15, 4}}) {
    glyph_draw(0, 0, solid, 16, c.base, c.mode);
    EXPECT_EQ(px(c.x, c.y), c.want) << "mode " << int(c.mode);
  }
  // The fast path draws what mode 1 draws.
  glyph_draw(0, 0, solid, 16, 40, 1);
  const std::vector<std::uint8_t> mode1(page->pixels, page->pixels + 320 * 16);
  glyph_draw_wide_shaded(0, 0, solid, 40);
  EXPECT_EQ(std::vector<std::uint8_t>(page->pixels, page->pixels + 320 * 16), mode1);
  // Partly off the page: only what is on it.
  glyph_draw(-8, -8, solid, 16, 1, 0);
  glyph_draw(312, 192, solid, 16, 1, 0);
  EXPECT_EQ(px(0, 0), 1);
  EXPECT_EQ(px(319, 199), 1);
}

TEST_F(TextTest, RenderersStepThePenAndReturnTheByteLength) {
  const std::string s = std::string("\x88\x61") + "A";
  EXPECT_EQ(text_draw(0, 0, s.c_str(), 15, 0), 3);
  EXPECT_EQ(px(15, 5), 15);  // the syllable in columns 0-15 (its initial bank is solid)
  EXPECT_EQ(px(23, 5), 15);  // the A in 16-23
  EXPECT_EQ(px(24, 5), 0xEE);
  EXPECT_EQ(text_draw(0, 20, "", 15, 0), 0);
  EXPECT_EQ(text_draw_ascii(0, 40, s.c_str(), 7, 0), 3);  // three one-byte characters
  EXPECT_EQ(px(23, 45), 7);
  EXPECT_EQ(text_draw_ascii_spaced(0, 60, "AB", 3, 0, 6), 2);
  EXPECT_EQ(px(13, 60), 3);
  EXPECT_EQ(px(14, 60), 0xEE);
  EXPECT_EQ(text_draw_shaded(0, 80, "\x88", 136), 1);  // a trailing lead byte takes the zero with it
  EXPECT_EQ(px(0, 95), 136 + 15);
  std::string long_text(300, 'x');
  EXPECT_EQ(text_printf_ascii(0, 100, 1, 0, "%s", long_text.c_str()), 127);  // cut at the buffer
}

TEST_F(TextTest, OutlineStyleDrawsTheRingInItsOwnColour) {
  std::memset(font.ascii + 'I' * 16, 0, 16);
  font.ascii['I' * 16 + 8] = 0x10;  // one ink pixel at (3, 8)
  text_draw(100, 100, "I", 15, 0x8080);
  EXPECT_EQ(px(103, 108), 15);
  EXPECT_EQ(px(102, 107), 128);
  EXPECT_EQ(px(104, 109), 128);
  EXPECT_EQ(px(105, 108), 0xEE);
}

TEST_F(TextTest, TypedTextTakesAboutEightyMillisecondsACharacter) {
  const vpc::Time t0 = m().now();
  EXPECT_EQ(text_type(0, 0, "ABCDEFGHIJ", 15, 0), 10);
  EXPECT_NEAR(static_cast<double>(m().now() - t0) / vpc::kMillisecond, 800, 10);
}

class LineInputTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    keyboard_install();
    for (int i = 0; i < 2048; ++i) small_font[i] = 0x81;  // a glyph: two columns
  }
  void TearDown() override {
    if (script) m().remove_timed(script.get());
    keyboard_remove();
    TextTest::TearDown();
  }
  void type(const std::vector<const char*>& keys) {
    if (script) m().remove_timed(script.get());
    std::vector<vpc::ScriptEvent> events;
    vpc::Time t = m().now() + 20 * vpc::kMillisecond;
    for (const char* k : keys) {
      const vpc::KeyInfo key = *vpc::find_key(k);
      events.push_back({t, vpc::ScriptEvent::Kind::press, key});
      events.push_back({t + 10 * vpc::kMillisecond, vpc::ScriptEvent::Kind::release, key});
      t += 50 * vpc::kMillisecond;
    }
    script = std::make_unique<vpc::KeyScript>(m(), std::move(events));
    m().add_timed(script.get());
  }
  std::unique_ptr<vpc::KeyScript> script;
};

TEST_F(LineInputTest, TypingWithBackspaceAndEnter) {
  char buf[16];
  std::memset(buf, 'z', sizeof buf);
  type({"lshift", "a", "b", "backspace", "d", "enter"});
  EXPECT_EQ(small_input(10, 10, buf, sizeof buf, 4, 9), 13);
  EXPECT_STREQ(buf, "ad");
  EXPECT_EQ(px(10, 10), 4);   // a in the first cell
  EXPECT_EQ(px(18, 10), 4);   // d over the erased second cell
  EXPECT_EQ(px(19, 10), 9);   // where b's cell was erased and d has no ink
}

TEST_F(LineInputTest, EscBackspaceAtNothingMaximumAndArrows) {
  char buf[16];
  type({"backspace", "a", "b", "esc"});
  EXPECT_EQ(small_input(0, 0, buf, sizeof buf, 4, 9), 27);
  EXPECT_STREQ(buf, "");
  type({"a", "b", "c", "d", "enter"});
  EXPECT_EQ(small_input_max(0, 20, buf, sizeof buf, 3, 4, 9), 13);
  EXPECT_STREQ(buf, "abc");
  type({"a", "b", "c", "enter"});  // a two-byte buffer holds one character
  EXPECT_EQ(small_input(0, 40, buf, 2, 4, 9), 13);
  EXPECT_STREQ(buf, "a");
  type({"up", "enter"});
  EXPECT_EQ(small_input(0, 60, buf, sizeof buf, 4, 9), 13);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(static_cast<std::uint8_t>(buf[1]), 0x48);
}

// An extended key is echoed as glyph 0, which is blank in our font kit as on
// a code page (and so is the 8x16 table's glyph 0).
TEST_F(LineInputTest, ExtendedKeysEchoABlankCell) {
  ScopedWorkDir dir;
  std::filesystem::copy_file(QZ_SOURCE_DIR "/assets/fontkit/QZ8X8.FNT", dir.path() / "QZ8X8.FNT");
  small_font_load("QZ8X8.FNT");
  char buf[16];
  type({"up", "enter"});
  EXPECT_EQ(small_input(0, 60, buf, sizeof buf, 4, 9), 13);
  for (int y = 60; y < 68; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_NE(px(x, y), 4) << x << "," << y;  // the cell of the 0 byte
  }
  std::ifstream big(QZ_SOURCE_DIR "/assets/fontkit/QZ.FNT", std::ios::binary);
  char glyph0[16];
  ASSERT_TRUE(big.read(glyph0, 16));
  EXPECT_EQ(std::string(glyph0, 16), std::string(16, '\0'));
}

}  // namespace
