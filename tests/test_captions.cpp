// Captions: what the programs draw, as Unicode text with its screen times.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/johab.h"
#include "engine/text/text.h"
#include "engine/video/blit.h"
#include "engine/video/pages.h"
#include "flow/ending/ending_text.h"
#include "flow/intro/prologue_text.h"
#include "host/sinks/captions/caption_file.h"
#include "host/sinks/captions/caption_table.h"
#include "host/sinks/captions/johab_unicode.h"
#include "host/video/frame.h"
#include "tests/caption_support.h"
#include "tests/media_reader.h"
#include "tests/support.h"

namespace {

using vpc::johab_code_point;
using vpc::johab_to_utf8;

// Code points of the standard Johab table (KS C 5601-1992 annex 3).
struct JohabCase {
  // Both bytes as one number, lead byte high: 0x8861 stands for the bytes 88 61 in a string.
  unsigned code;
  char32_t unicode;
  const char* what;
};

// Below the top bit a code holds three fields of five bits: initial, medial, final. 0x8861 splits
// into 2, 3 and 1, where final 1 is the fill code, so the syllable has no final. 0xB681 splits
// into 13, 20 and 1. The last rows hold codes with no character, which must decode to U+FFFD.
const JohabCase kJohabCases[] = {
    {0x8861, 0xAC00, "가, the first syllable"},
    {0x8862, 0xAC01, "각, final fill code + 1"},
    {0x8865, 0xAC04, "간"},
    {0x9061, 0xB098, "나"},
    {0xB4A1, 0xC57C, "야"},
    {0xB681, 0xC6B0, "우, medial code 20"},
    {0x8A81, 0xAD6C, "구"},
    {0xD3BD, 0xD7A3, "힣, the last syllable"},
    {0x8A95, 0xAD7F, "굿, a final from the second block"},
    {0x8841, 0x3131, "ㄱ alone"},
    {0xD041, 0x314E, "ㅎ alone"},
    {0x8461, 0x314F, "ㅏ alone"},
    {0x87A1, 0x3163, "ㅣ alone"},
    {0x8442, 0x3131, "final ㄱ alone"},
    {0x8444, 0x3133, "final ㄳ alone"},
    {0x845D, 0x314E, "final ㅎ alone"},
    {0x8441, 0x3164, "all fill codes"},
    {0x8872, 0xFFFD, "final code 18 is not assigned"},
    {0x8901, 0xFFFD, "medial code 8 is not assigned"},
    {0x8BE1, 0xFFFD, "medial code 31 is not assigned"},
    {0xD931, 0xFFFD, "a symbol code: initial field 22"},
    {0x8045, 0xFFFD, "initial code 0"},
    {0x8845, 0xFFFD, "an initial and a final without a vowel"},
};

// EXPECT lets the loop go on, so one run lists every row that decodes wrongly, each with its code
// in hex.
TEST(JohabUnicode, StandardCodePointsDecode) {
  for (const JohabCase& c : kJohabCases) {
    EXPECT_EQ(johab_code_point(static_cast<unsigned char>(c.code >> 8), static_cast<unsigned char>(c.code & 0xFF)),
              c.unicode)
        << std::hex << c.code << " " << c.what;
  }
}

// Goes through all 11172 syllables, U+AC00 to U+D7A3. A round trip alone would also pass if
// encoder and decoder were wrong in the same way; the fixed codes of the table above rule that
// out.
TEST(JohabUnicode, EverySyllableComesBackFromItsEncoding) {
  for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
    std::string utf8;
    vpc::append_utf8(utf8, cp);
    const auto johab = utf8_to_johab(utf8);
    // The result is dereferenced next, so a syllable without an encoding has to stop the test
    // here.
    ASSERT_TRUE(johab);
    ASSERT_EQ(johab_to_utf8(*johab), utf8) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(JohabUnicode, StringsMixAsciiAndSyllables) {
  EXPECT_EQ(johab_to_utf8(""), "");
  // The literals are split because a hex escape takes in every hex digit that follows: "\x61A"
  // would be read as one escape.
  EXPECT_EQ(johab_to_utf8(" \x88\x61" "A"), " \xEA\xB0\x80" "A");  // " 가A"
  // EF BF BD is U+FFFD in UTF-8; a lead byte with nothing after it gives one replacement
  // character.
  EXPECT_EQ(johab_to_utf8("A\x88"), "A\xEF\xBF\xBD");                // a lead byte at the end
}

TEST(CaptionFile, WebVttAndSubRipHaveTheirOwnStampsAndKeepACueWhole) {
  using vpc::kMillisecond;
  // The first line holds what WebVTT treats as markup or as a cue's arrow. The second holds an
  // empty line, which would end the cue early in either format, so each new line has to come out
  // as a blank.
  const std::vector<std::string> lines = {"a <b> & c --> d", "two\n\nparts"};
  EXPECT_EQ(vpc::caption_file_header(vpc::CaptionFormat::webvtt), "WEBVTT\n\n");
  EXPECT_EQ(vpc::caption_file_header(vpc::CaptionFormat::subrip), "");
  // The 999 units past 183 ms are cut off, not rounded up. A lone > stays as it is; it is escaped
  // only as part of the arrow.
  EXPECT_EQ(vpc::caption_cue(vpc::CaptionFormat::webvtt, 1, 183 * kMillisecond + 999, 12896 * kMillisecond, lines),
            "1\n00:00:00.183 --> 00:00:12.896\na &lt;b> &amp; c --&gt; d\ntwo  parts\n\n");
  // 3723004 ms is 1 h, 2 min, 3 s and 4 ms. SubRip puts a comma before the milliseconds and leaves
  // the text unescaped.
  EXPECT_EQ(vpc::caption_cue(vpc::CaptionFormat::subrip, 2, 3723004 * kMillisecond, 3723500 * kMillisecond, lines),
            "2\n01:02:03,004 --> 01:02:03,500\na <b> & c --> d\ntwo  parts\n\n");
  EXPECT_EQ(vpc::caption_format_of("x.VTT"), vpc::CaptionFormat::webvtt);
  EXPECT_EQ(vpc::caption_format_of("x.srt"), vpc::CaptionFormat::subrip);
  EXPECT_FALSE(vpc::caption_format_of("x.txt"));
  // A bare "vtt" has no dot, so it is a name without an extension.
  EXPECT_FALSE(vpc::caption_format_of("vtt"));
}

TEST(CaptionTable, LinesTabsCommentsAndBlanks) {
  // Blanks around both fields are dropped, the double blank inside the key becomes one, and a
  // carriage return before the new line is no part of the translation. The comment and the empty
  // line add no entry, hence a size of 2.
  const auto table = vpc::CaptionTable::parse("# a comment\n\n 가  나\tGa na\r\n다\t  Da  \n");
  ASSERT_TRUE(table) << table.why();
  EXPECT_EQ(table->size(), 2u);
  EXPECT_EQ(table->translate("가 나"), "Ga na");
  EXPECT_EQ(table->translate("다"), "Da");
  // A line the table lacks comes back unchanged, which is how it stays Korean in an English
  // caption file.
  EXPECT_EQ(table->translate("라"), "라");
  // An editor's byte order mark is no part of the first line.
  const auto marked = vpc::CaptionTable::parse("\xEF\xBB\xBF가\tGa ✓ 𝄞\n");
  ASSERT_TRUE(marked) << marked.why();
  EXPECT_EQ(marked->translate("가"), "Ga ✓ 𝄞");
  // Each row is one broken line and the error it must give. The number is 2 in all of them because
  // the loop puts a comment line in front: comments count as lines of the file.
  const std::pair<const char*, const char*> bad[] = {
      {"no tab\n", "2: not LINE<TAB>TRANSLATION (no tab)"},
      {"\tno line\n", "2: not LINE<TAB>TRANSLATION (nothing before the tab)"},
      {"no translation\t \n", "2: not LINE<TAB>TRANSLATION (nothing after the tab)"},
      // Drawn and written into the captions, a translation must be UTF-8.
      {"가\tG\xFF" "a\n", "2: the translation is not UTF-8 text"},
      {"가\tGa\xE2\x82\n", "2: the translation is not UTF-8 text"},       // cut short
      {"가\t\xC0\xAF\n", "2: the translation is not UTF-8 text"},         // an overlong /
      {"가\t\xED\xA0\x80\n", "2: the translation is not UTF-8 text"},     // a surrogate
      {"가\t\xF4\x90\x80\x80\n", "2: the translation is not UTF-8 text"},  // past U+10FFFF
  };
  for (const auto& [line, error_says] : bad) {
    const auto parsed = vpc::CaptionTable::parse(std::string("# the first line is fine\n") + line);
    ASSERT_FALSE(parsed) << line;
    EXPECT_EQ(parsed.why(), error_says);
  }
  // Two-letter codes become three-letter ones in either case, a three-letter code passes through,
  // and what is neither becomes "und".
  EXPECT_EQ(vpc::iso639_2("en"), "eng");
  EXPECT_EQ(vpc::iso639_2("KO"), "kor");
  EXPECT_EQ(vpc::iso639_2("fra"), "fra");
  EXPECT_EQ(vpc::iso639_2("x1"), "und");
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using namespace caption_support;

// The arguments go through a shell, so a key script with blanks or semicolons needs its own
// quotes. Returns the exit status; standard error is copied out only when the caller gives a
// string for it.
int run_program(const std::string& program, const std::string& args, std::string* err = nullptr) {
  const ShellResult r = run_shell(program + " --video=headless --data=" QZ_DEMO_DATA " " + args + " QZ");
  if (err) *err = r.err;
  return r.status;
}

// Adds nothing to the folder fixture but a suite name, which becomes part of each test's folder
// name.
class CaptionRun : public FolderTest {};

// No player can stack or reorder them: each ends before the next starts.
void expect_one_at_a_time(const std::vector<Cue>& cues) {
  // Starts at the second cue, so an empty list or a single cue passes. A cue may start in the very
  // millisecond the one before it ends.
  for (std::size_t i = 1; i < cues.size(); ++i) EXPECT_LE(cues[i - 1].end_ms, cues[i].start_ms) << i;
}

TEST_F(CaptionRun, TheIntroRollsUpThePrologueThreeLinesAtATimeNewestAtTheBottom) {
  ASSERT_EQ(run_program(QZ_INTRO_BIN, "--time-limit=70 --captions=" + at("intro.vtt")), 0);
  const auto cues = read_cues(dir / "intro.vtt");
  const auto prologue = non_blank(kPrologue);
  // Compares the whole story at once: a line left out, added or first shown out of order fails
  // here. Repeats across cues do not count, since a line stays up while others roll in.
  EXPECT_EQ(lines_in_order(cues), prologue);
  std::ifstream in(dir / "intro.vtt");
  std::string first;
  std::getline(in, first);
  // Read from the file again because read_cues skips everything before the first arrow, the header
  // included.
  EXPECT_EQ(first, "WEBVTT");
  expect_one_at_a_time(cues);
  // Each cue: up to three lines of the story in a row, in its order.
  for (const Cue& c : cues) {
    const auto lines = split_lines(c.text);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), 3u) << c.text;
    const auto at = std::find(prologue.begin(), prologue.end(), lines[0]);
    ASSERT_NE(at, prologue.end()) << lines[0];
    for (std::size_t k = 1; k < lines.size(); ++k) {
      // Checked before the iterator is read, since a cue at the story's end could otherwise run
      // past the last line.
      ASSERT_LT(at + static_cast<std::ptrdiff_t>(k), prologue.end());
      EXPECT_EQ(lines[k], *(at + static_cast<std::ptrdiff_t>(k))) << c.text;
    }
  }
  // Ten lines at a time are on the trapezoid: once three are, every cue
  // has three until the story runs out.
  EXPECT_EQ(split_lines(cues[2].text).size(), 3u);
  EXPECT_EQ(split_lines(cues[cues.size() / 2].text).size(), 3u);
}

TEST_F(CaptionRun, TheEndingRollsUpTheCrawlThenShowsTheClosingLinesAsOneBlockAndTwoRunsGiveTheSameFile) {
  // The same key script twice: with equal input the two files must match byte for byte, which is
  // compared at the end.
  for (const char* name : {"a.srt", "b.srt"}) {
    ASSERT_EQ(run_program(QZ_ENDING_BIN, "--time-limit=110 --keys='100 tap esc' --captions=" + at(name)), 0);
  }
  std::vector<std::string> expected = non_blank(kCrawl);
  const std::vector<std::string> closing = non_blank(kClosing);
  for (const std::string& s : closing) expected.push_back(s);
  const auto cues = read_cues(dir / "a.srt");
  EXPECT_EQ(lines_in_order(cues), expected);
  expect_one_at_a_time(cues);
  std::string block;
  for (const std::string& s : closing) block += (block.empty() ? "" : "\n") + s;
  std::size_t blocks = 0;
  for (const Cue& c : cues) {
    // The last closing line tells the two kinds of cue apart. A cue without it belongs to the
    // crawl: three lines at most, and none may follow once a block has been seen.
    if (c.text.find(closing.back()) == std::string::npos) {
      EXPECT_LE(split_lines(c.text).size(), 3u) << c.text;
      EXPECT_EQ(blocks, 0u) << "the crawl is over before the closing picture";
    } else {
      EXPECT_EQ(c.text, block);
      ++blocks;
    }
  }
  // May be more than one, because a caption frame that stays up long is cut into several cues,
  // each with the full text.
  EXPECT_GE(blocks, 1u);
  std::ifstream a(dir / "a.srt"), b(dir / "b.srt");
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  EXPECT_EQ(sa.str(), sb.str());
  // Searching backwards from position 0 can match only at the start, so this asks whether the file
  // begins with that text.
  EXPECT_EQ(sa.str().rfind("1\n00:00:", 0), 0u) << "SubRip starts with its first cue";
}

// ESC at 30 s darkens the crawl: black 63 steps later (35.2 s), the crawl
// over 100 frames after the key (38.2 s); then the closing picture fades
// in, and from the key at 50 s fades to white in 63 frames (55.2 s).
TEST_F(CaptionRun, NothingIsCaptionedWhileThePaletteHasFadedThePictureAway) {
  ASSERT_EQ(run_program(QZ_ENDING_BIN, "--time-limit=70 --keys='30 tap esc; 50 tap space; 65 tap esc' --captions=" +
                                           at("fade.vtt")),
            0);
  const auto cues = read_cues(dir / "fade.vtt");
  const std::string last_line = non_blank(kClosing).back();
  ASSERT_FALSE(cues.empty());
  // -1 means no block cue yet. If none turns up, the lower bounds below fail.
  std::int64_t block_start = -1, block_end = -1;
  for (const Cue& c : cues) {
    const bool block = c.text.find(last_line) != std::string::npos;
    // The block may be spread over several cues: its start comes from the first of them, its end
    // from the last.
    if (block && block_start < 0) block_start = c.start_ms;
    if (block) block_end = c.end_ms;
    if (!block) {
      // The picture is black at 35.2 s, which leaves 0.3 s of slack.
      EXPECT_LE(c.end_ms, 35500) << c.text;
    }
  }
  // The block cannot come before the crawl is over at 38.2 s. Going dark took 63 steps, about 5.2
  // s, and the block gets one such span to become readable.
  EXPECT_GE(block_start, 38200);
  EXPECT_LE(block_start, 38200 + 5250);
  // The block must still be up when the key at 50 s starts the fade to white, and be gone within
  // 0.1 s of full white at 55.2 s.
  EXPECT_GT(block_end, 50000);
  EXPECT_LE(block_end, 55300);
}

TEST_F(CaptionRun, EnglishHasTheSameCuesWithoutHangulAndAMissingLineStaysKorean) {
  ASSERT_EQ(run_program(QZ_ENDING_BIN, "--time-limit=110 --keys='100 tap esc' --captions=" + at("ko.vtt")), 0);
  ASSERT_EQ(run_program(QZ_ENDING_BIN, "--time-limit=110 --keys='100 tap esc' --caption-language=en --captions=" +
                                           at("en.vtt")),
            0);
  const auto ko = read_cues(dir / "ko.vtt"), en = read_cues(dir / "en.vtt");
  // Has to hold before the loop, which uses one index for both lists.
  ASSERT_EQ(en.size(), ko.size());
  for (std::size_t i = 0; i < en.size(); ++i) {
    EXPECT_FALSE(has_hangul(en[i].text)) << en[i].text;
    // Translation goes line by line, so it changes neither the number of lines in a cue nor its
    // times.
    EXPECT_EQ(split_lines(en[i].text).size(), split_lines(ko[i].text).size());
    EXPECT_EQ(en[i].start_ms, ko[i].start_ms);
    EXPECT_EQ(en[i].end_ms, ko[i].end_ms);
  }
  // A table that lacks the first line of the makers' message: that one
  // stays as it was, wherever it is shown.
  const std::string missing = non_blank(kCrawl)[1];
  std::ifstream shipped(QZ_SOURCE_DIR "/assets/captions/en.tsv");
  std::ofstream partial(dir / "partial.tsv");
  for (std::string line; std::getline(shipped, line);) {
    // The tab belongs to the prefix looked for: without it, a longer line that merely begins with
    // the same words would be dropped too.
    if (line.rfind(missing + "\t", 0) != 0) partial << line << "\n";
  }
  // Closed by hand so that the buffered text is on disk before the other process reads the table.
  partial.close();
  ASSERT_EQ(run_program(QZ_ENDING_BIN, "--time-limit=110 --keys='100 tap esc' --caption-language=en --caption-table=" +
                                           at("partial.tsv") + " --captions=" + at("partial.vtt")),
            0);
  const auto mixed = read_cues(dir / "partial.vtt");
  ASSERT_EQ(mixed.size(), ko.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    const auto m = split_lines(mixed[i].text), k = split_lines(ko[i].text), e = split_lines(en[i].text);
    ASSERT_EQ(m.size(), k.size());
    for (std::size_t j = 0; j < m.size(); ++j) {
      // Only the line taken from the table may be Korean; every other one must equal the run with
      // the full table.
      EXPECT_EQ(m[j], k[j] == missing ? k[j] : e[j]);
      kept += k[j] == missing;
    }
  }
  // Without this the test would pass even if no cue ever showed the missing line.
  EXPECT_GE(kept, 1u);
}

// Each of these must end with status 2. A caption language without a table of its own is refused,
// and so is a table given without a language.
TEST_F(CaptionRun, BadCaptionOptionsAndTablesAreUsageErrorsBeforeTheRun) {
  std::string err;
  EXPECT_EQ(run_program(QZ_INTRO_BIN, "--captions=" + at("x.txt"), &err), 2);
  EXPECT_NE(err.find(".vtt or .srt"), std::string::npos) << err;
  EXPECT_EQ(run_program(QZ_INTRO_BIN, "--caption-language=fr", &err), 2);
  EXPECT_EQ(run_program(QZ_INTRO_BIN, "--caption-table=" + at("t.tsv"), &err), 2);
  EXPECT_EQ(run_program(QZ_INTRO_BIN, "--caption-language=fr --caption-table=" + at("missing.tsv"), &err), 2);
  EXPECT_NE(err.find("missing.tsv: No such file"), std::string::npos) << err;
  // The stream is a temporary, destroyed at the end of this statement, so the file is complete
  // before the program starts.
  std::ofstream(dir / "bad.tsv") << "# fine\nno tab here\n";
  EXPECT_EQ(run_program(QZ_INTRO_BIN, "--caption-language=fr --caption-table=" + at("bad.tsv"), &err), 2);
  EXPECT_NE(err.find("bad.tsv:2: not LINE<TAB>TRANSLATION (no tab)"), std::string::npos) << err;
}

// The refreshes that first and last show a line, found in the PNG frames
// by matching the line drawn alone: `placements` are its pixels for each
// place it may have on the screen (palette indices; 0 is none).
struct Placement {
  // An offset is row * 320 + column, so row 50, column 10 is 16010.
  std::vector<std::pair<int, std::uint8_t>> pixels;  // offset in the screen, colour
};

// The program runs as a process of its own; the fixture's machine is there to draw the same lines
// here with the engine's own routines and compare them with the frames.
class FrameMatch : public MachineTest {
 protected:
  std::array<std::uint32_t, 256> rgb_of{};  // as the frames show each colour

  // Finds out how each palette index looks in a frame by converting a picture that holds all of
  // them, instead of working the colours out a second time.
  void load_font_and_palette() {
    font_alloc();
    font_load(QZ_DEMO_DATA "/QZ.FNT");
    std::ifstream pal(QZ_DEMO_DATA "/QZ.PAL", std::ios::binary);
    std::array<char, 768> bytes{};
    pal.read(bytes.data(), 768);
    vpc::Vga& vga = m().vga;
    // The file's eight bits per component become the DAC's six: 255 gives 63. The cast to unsigned
    // comes first, as a plain char may be signed and a bright value would then shift as a negative
    // number.
    for (int i = 0; i < 768; ++i) vga.dac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]) >> 2;
    vga.mode = vpc::VideoMode::graphics;
    // The first 256 pixels of the top row each hold their own column number, so output pixel i is
    // the colour of index i.
    for (int i = 0; i < 256; ++i) vga.window[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::vector<std::uint32_t> out(vpc::kScreenPixels);
    vpc::convert_frame(vga, out.data());
    for (int i = 0; i < 256; ++i) rgb_of[static_cast<std::size_t>(i)] = out[static_cast<std::size_t>(i)];
  }
  // Undoes the set-up in reverse: the font goes first, while the machine still exists.
  void TearDown() override {
    font_free();
    MachineTest::TearDown();
  }

  static Placement placement_of(const Page& page) {
    Placement p;
    for (int i = 0; i < kPageBytes; ++i) {
      if (page.pixels[i]) p.pixels.push_back({i, page.pixels[i]});
    }
    return p;
  }

  // True when every pixel of the line has its colour in the frame. Other pixels are not looked at,
  // so neighbouring lines do no harm. A placement without pixels is refused, or it would match any
  // frame.
  bool shows(const Shot& shot, const Placement& p) const {
    if (p.pixels.empty()) return false;
    for (const auto& [at, colour] : p.pixels) {
      const std::uint32_t c = rgb_of[colour];
      const std::uint8_t* px = &shot.rgb[static_cast<std::size_t>(at) * 3];
      if (px[0] != (c >> 16 & 0xFF) || px[1] != (c >> 8 & 0xFF) || px[2] != (c & 0xFF)) return false;
    }
    return true;
  }

  // The times (ms) of the first refresh that shows the line and of the
  // first one after that no longer does, from the frames and the hash log.
  std::pair<std::int64_t, std::int64_t> seen_in_frames(const fs::path& frames, const fs::path& log,
                                                       const std::vector<Placement>& placements) const {
    std::map<std::int64_t, std::int64_t> time_us;  // refresh -> time
    std::ifstream in(log);
    // Each log line is a refresh number, its time in microseconds and a hash; the hash is read
    // only to get past it.
    for (std::int64_t n, t; in >> n >> t;) {
      time_us[n] = t;
      std::string hash;
      in >> hash;
    }
    std::vector<std::pair<std::int64_t, fs::path>> pngs;  // written when the screen changed
    for (const auto& e : fs::directory_iterator(frames)) {
      // The number of the refresh follows the first six characters of the file name. Kept as a
      // number, it sorts 10 after 9; the directory itself gives no order.
      pngs.push_back({std::stoll(e.path().stem().string().substr(6)), e.path()});
    }
    std::sort(pngs.begin(), pngs.end());
    std::int64_t first = -1, gone = -1;
    for (const auto& [n, path] : pngs) {
      const Media frame = read_media(path.string());
      const bool on = !frame.shots.empty() &&
                      std::any_of(placements.begin(), placements.end(), [&](const Placement& p) { return shows(frame.shots[0], p); });
      // A picture stays as it is until the next PNG, so the first PNG with the line and the first
      // later one without it mark the exact refreshes.
      if (on && first < 0) first = n;
      if (!on && first >= 0) {
        gone = n;
        break;
      }
    }
    // A line that did not both appear and leave within the run gives -1 twice.
    if (first < 0 || gone < 0) return {-1, -1};
    return {time_us.at(first) / 1000, time_us.at(gone) / 1000};
  }

  // The start of the first cue that shows `line` and the end of the last.
  static std::pair<std::int64_t, std::int64_t> captioned(const std::vector<Cue>& cues, const std::string& line) {
    std::int64_t first = -1, last = -1;
    for (const Cue& c : cues) {
      const auto lines = split_lines(c.text);
      // The whole caption line must be equal; a cue that contains it as part of a longer line does
      // not count.
      if (std::find(lines.begin(), lines.end(), line) == lines.end()) continue;
      if (first < 0) first = c.start_ms;
      last = c.end_ms;
    }
    return {first, last};
  }

  // This fixture is no FolderTest, so its tests clear, make and remove the folder themselves. They
  // clear it first as well, because an ASSERT that returns early skips the removal at the end.
  fs::path dir = fs::temp_directory_path() / ("qz-caption-frames-" + std::to_string(::getpid()));
};

TEST_F(FrameMatch, PrologueCueTimesAreTheRefreshesWhoseFramesShowTheLine) {
  load_font_and_palette();
  fs::remove_all(dir);
  fs::create_directories(dir);  // the folder of the log and the captions; the frames make theirs
  ASSERT_EQ(run_program(QZ_INTRO_BIN, "--time-limit=17 --frames=" + (dir / "f").string() + " --hash-log=" +
                                          (dir / "log").string() + " --captions=" + (dir / "c.vtt").string()),
            0);
  const auto cues = read_cues(dir / "c.vtt");
  ASSERT_GE(cues.size(), 2u);
  // Each line alone in a spare page at every height, carried onto the
  // trapezoid as the opening does: rows 169 to 30, source columns 50 to
  // 259 onto e + 30 to 288 - e.
  for (std::size_t line : {0u, 1u}) {
    std::vector<Placement> placements;
    auto flat = std::make_unique<Page>(), shown = std::make_unique<Page>();
    // One placement for each possible top row, 14 to 169. Both pages are wiped every time, or the
    // line's earlier positions would stay in the picture.
    for (int y = 14; y < 170; ++y) {
      std::memset(flat->pixels, 0, kPageBytes);
      std::memset(shown->pixels, 0, kPageBytes);
      draw_target = flat.get();
      text_draw_shaded(50, static_cast<std::int16_t>(y), kPrologue[line].data(), 136);
      for (int n = 169; n >= 30; --n) {
        // Narrows the row by e on each side. At row 169 e is 0 and the text fills columns 30 to
        // 288; at row 30 e is 278 / 3 = 92 and it fills 122 to 196. The last argument is one past
        // the last column written.
        const int e = ((169 - n) * 2) / 3;
        blit_span_scaled(flat->pixels + n * 320, 50, 259, shown->pixels + n * 320, e + 30, 289 - e);
      }
      placements.push_back(placement_of(*shown));
    }
    // The global target must not go on pointing at a page that is freed when this round ends.
    draw_target = nullptr;
    const auto [start, end] = seen_in_frames(dir / "f", dir / "log", placements);
    const auto [first, last] = captioned(cues, caption_of(kPrologue[line].data()));
    EXPECT_EQ(first, start) << "line " << line;
    // Only an upper bound: newer lines can push this one out of the three captioned while it is
    // still on the screen.
    EXPECT_LE(last, end) << "line " << line;
  }
  fs::remove_all(dir);
}

TEST_F(FrameMatch, CrawlCueTimesAreTheRefreshesWhoseFramesShowTheLineInTheBand) {
  load_font_and_palette();
  fs::remove_all(dir);
  fs::create_directories(dir);  // the folder of the log and the captions; the frames make theirs
  ASSERT_EQ(run_program(QZ_ENDING_BIN, "--time-limit=19 --frames=" + (dir / "f").string() + " --hash-log=" +
                                           (dir / "log").string() + " --captions=" + (dir / "c.vtt").string()),
            0);
  const auto cues = read_cues(dir / "c.vtt");
  ASSERT_GE(cues.size(), 3u);
  // Crawl lines 0 and 2 (cues 0 and 1) and 3 (cue 2), drawn alone, at
  // every height, as much of them as the band of rows 50-149 shows.
  for (std::size_t line : {0u, 2u, 3u}) {
    auto flat = std::make_unique<Page>();
    std::memset(flat->pixels, 0, kPageBytes);
    draw_target = flat.get();
    // Drawn once, in the top 16 rows: the crawl moves text straight up, so the loop below only has
    // to shift its rows.
    text_draw(0, 0, kCrawl[line].data(), 15, 0x8080);
    draw_target = nullptr;
    std::vector<Placement> placements;
    // Starts with the line wholly above the band and ends with only its top row inside. With top
    // at 40, glyph rows 10 to 15 fall on 50 to 55 and the rest is cut off. A height that leaves no
    // ink matches no frame.
    for (int top = 50 - 16; top <= 149; ++top) {
      Placement p;
      for (int i = 0; i < 16 * 320; ++i) {
        const int y = top + i / 320;
        if (flat->pixels[i] && y >= 50 && y <= 149) p.pixels.push_back({y * 320 + i % 320, flat->pixels[i]});
      }
      placements.push_back(p);
    }
    const auto [start, end] = seen_in_frames(dir / "f", dir / "log", placements);
    const auto [first, last] = captioned(cues, caption_of(kCrawl[line].data()));
    EXPECT_EQ(first, start) << "crawl line " << line;
    EXPECT_LE(last, end) << "crawl line " << line;
  }
  fs::remove_all(dir);
}

}  // namespace

namespace {

// A recording made with captions on carries them: the programs' own and
// the English, each in the container's text format, off by default, one
// event a caption frame as the captions file has them.
struct SubtitledContainer {
  // The extension chooses the container, and with it the subtitle codec expected.
  const char* file;
  const char* codec;
};

// Found by googletest through its name and argument types; failure messages then show the file
// name instead of the struct's raw bytes.
void PrintTo(const SubtitledContainer& c, std::ostream* os) { *os << c.file; }

class RecordedSubtitles : public CaptionRun, public ::testing::WithParamInterface<SubtitledContainer> {};

TEST_P(RecordedSubtitles, CarryBothLanguagesAsTheCaptionsFileHasThemNoneShownByDefault) {
  const SubtitledContainer& c = GetParam();
  ASSERT_EQ(run_program(QZ_ENDING_BIN, "--time-limit=12 --record-size=320x200 --caption-language=en --captions=" +
                                           at("c.vtt") + " --record=" + at(c.file)),
            0);
  // The captions file is in English, so it gives the times for both streams but the text for the
  // English one only.
  const auto en = read_cues(dir / "c.vtt");
  ASSERT_GE(en.size(), 3u);
  const Media media = read_media(at(c.file));
  ASSERT_TRUE(media.ok) << media.error;
  ASSERT_EQ(media.subtitles.size(), 2u);
  EXPECT_EQ(media.subtitles[0].language, "kor");
  EXPECT_EQ(media.subtitles[1].language, "eng");
  // The decoders give ASS, whose line break is \N.
  auto lines_of = [](std::string text) {
    // Ends because the replacement holds no \N itself.
    for (std::size_t at; (at = text.find("\\N")) != std::string::npos;) text.replace(at, 2, "\n");
    return text;
  };
  for (const SubtitleStream& s : media.subtitles) {
    EXPECT_EQ(s.codec, c.codec);
    EXPECT_FALSE(s.shown_by_default) << s.language;
    std::vector<Cue> events;
    for (const SubtitleCue& q : s.cues) {
      // Events without text are left out: MP4's text tracks fill the gaps between cues with empty
      // samples, which would upset the count.
      if (!q.text.empty()) events.push_back({q.start_ms, q.end_ms, lines_of(q.text)});
    }
    expect_one_at_a_time(events);
    ASSERT_EQ(events.size(), en.size()) << s.language;
    for (std::size_t i = 0; i < en.size(); ++i) {
      EXPECT_EQ(events[i].start_ms, en[i].start_ms) << i;
      EXPECT_EQ(events[i].end_ms, en[i].end_ms) << i;
      EXPECT_EQ(split_lines(events[i].text).size(), split_lines(en[i].text).size()) << i;
      if (s.language == "eng") {
        EXPECT_EQ(events[i].text, en[i].text);
      } else {
        // A line without Hangul in the Korean stream is allowed only if the English has the same
        // text, as for a line that needs no translation.
        EXPECT_TRUE(has_hangul(events[i].text) || events[i].text == en[i].text) << events[i].text;
      }
    }
  }
}

// The name function drops "run." and keeps "mkv", "mp4" or "webm", as a test name may not contain
// a dot.
INSTANTIATE_TEST_SUITE_P(Containers, RecordedSubtitles,
                         ::testing::Values(SubtitledContainer{"run.mkv", "subrip"},
                                           SubtitledContainer{"run.mp4", "mov_text"},
                                           SubtitledContainer{"run.webm", "webvtt"}),
                         [](const auto& info) { return std::string(info.param.file).substr(4); });

// The counterpart of the test above: without a captions option the recording must not carry even
// an empty subtitle stream.
TEST_F(CaptionRun, ARecordingWithoutCaptionsHasNoSubtitleStreams) {
  ASSERT_EQ(run_program(QZ_ENDING_BIN, "--time-limit=3 --record-size=320x200 --record=" + at("plain.mkv")), 0);
  const Media media = read_media(at("plain.mkv"));
  ASSERT_TRUE(media.ok) << media.error;
  EXPECT_TRUE(media.subtitles.empty());
}

}  // namespace
