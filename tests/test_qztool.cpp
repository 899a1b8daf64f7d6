// qztool as a user meets it: every refusal is one line with exit 2 (usage)
// or 1 (data), and the commands do what they say on files of our own.
#include <locale.h>
#include <png.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/sound_support.h"
#include "tests/support.h"
#include "tools/lib/pack_writer.h"
#include "tools/lib/png_io.h"

namespace {

// The code is -1 when the tool did not exit by itself, for example when a signal ended it.
struct ToolRun {
  int code;
  std::string output;  // stdout and stderr
};

// Runs the tool through the shell with both streams joined, so a stray line on either one is seen
// by the tests that count lines. The arguments are not quoted here; a caller whose text has spaces
// must do it.
ToolRun qztool(const std::string& args) {
  const std::string cmd = std::string(QZ_QZTOOL_BIN) + " " + args + " 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  ToolRun r{-1, ""};
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Text a terminal shows as it stands: valid UTF-8 without control characters.
bool printable_text(const std::string& text) {
  // The test program may run in the plain C locale, where UTF-8 would not decode. A UTF-8 locale
  // is set for this thread alone; if the system has none, the answer is false.
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) return false;
  const locale_t before = uselocale(utf8);
  std::mbstate_t state{};
  bool ok = true;
  for (std::size_t i = 0; ok && i < text.size();) {
    wchar_t c = 0;
    // mbrtowc reports a bad sequence as (size_t)-1 and a cut one as (size_t)-2. Both are far
    // larger than the bytes left, so the single comparison below catches them, and n == 0 catches
    // a NUL.
    const std::size_t n = std::mbrtowc(&c, text.data() + i, text.size() - i, &state);
    ok = n != 0 && n <= text.size() - i && !std::iswcntrl(static_cast<wint_t>(c));
    i += ok ? n : 0;
  }
  // The old locale goes back before the new one is freed: a locale must not be freed while a
  // thread still uses it.
  uselocale(before);
  freelocale(utf8);
  return ok;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// An 8-bit RGBA PNG of w x h from a pixel function.
template <typename Pixel>
void write_rgba_png(const std::string& path, int w, int h, Pixel pixel) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One row of four bytes a pixel, filled again for each line; libpng takes it in png_write_row
  // before the next one overwrites it.
  std::vector<std::uint8_t> row(w * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::array<std::uint8_t, 4> p = pixel(x, y);
      std::copy(p.begin(), p.end(), row.begin() + x * 4);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// A PNG that only declares its size: a header of w x h and no image data.
void write_png_header_only(const std::string& path, std::uint32_t w, std::uint32_t h) {
  // The eight signature bytes, then the start of the IHDR chunk: its length, 13, and its type.
  std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h}) {
    // PNG numbers have the high byte first, so the shift runs from 24 down to 0.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
  }
  for (std::uint8_t v : {8, 3, 0, 0, 0}) b.push_back(v);  // 8-bit palette
  // The CRC covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from offset 12.
  // It has to be right, or a reader would refuse the file for the CRC before it came to judge the
  // size.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, b.data() + 12, 17));
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(crc >> s));
  write_file(path, b);
}

class QztoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qz::IndexedPicture pic;
    pic.width = 4, pic.height = 2;
    pic.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(qz::write_indexed_png((dir.path() / "pic.png").string(), pic), std::nullopt);
    write_rgba_png("rgb.png", 3, 1, [](int x, int) {
      return std::array<std::array<std::uint8_t, 4>, 3>{{{250, 10, 10, 255}, {0, 0, 200, 255}, {9, 9, 9, 0}}}[x];
    });
    write_png_header_only("huge.png", 1000000, 1000000);
    write_png_header_only("big.png", 30000, 30000);
    // A song with no Set Tempo: 1000 ticks at the BIOS rate, 54.9 s.
    write_file("slow.mid", Smf().track().event(0, {0x90, 60, 100}).event(1000, {0x80, 60, 0}).end().bytes());
    std::filesystem::copy_file(QZ_SOURCE_DIR "/assets/fontkit/QZ.FNT", dir.path() / "QZ.FNT");
    dir.write("loud.score", "part 0 loud: C4/4\n");
    dir.write("good.score", "part 0 90: C4/4\n");
    std::filesystem::create_symlink("/dev/full", dir.path() / "full.wav");  // a device that takes nothing
    dir.write("huge.score", "part 0 99999999999: C4/4\n");
    // 1000 bytes of noise, and a header that is a PCX's but for its planes.
    std::mt19937 random(22);
    std::vector<std::uint8_t> noise(1000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random() & 0xFF);
    noise[0] = 0xA5;
    write_file("noise.bin", noise);
    noise[0] = 10, noise[1] = 5, noise[2] = 1, noise[3] = 8, noise[65] = 7;
    write_file("planes.pcx", noise);
  }
  ScopedWorkDir dir;
};

TEST_F(QztoolTest, RefusalsAreOneLineWithTheirExitCode) {
  const std::string demo = QZ_DEMO_DATA;
  struct Case {
    std::string args;
    int code;
    std::string says;
  };
  const Case cases[] = {
      {"bogus", 2, "unknown subcommand 'bogus' (pcx, img, pack, song, font, kit, palette)"},
      {"pcx bogus", 2, "unknown subcommand 'pcx bogus' (info, to-png, from-png)"},
      {"pack", 2, "subcommand"},
      {"pack extract " + demo + "/DEMO.IMG one x.bin", 2, "INDEX"},
      {"pack extract " + demo + "/DEMO.IMG 300 x.bin", 2, "INDEX"},
      {"song render " + demo + "/QZ.MUS 10", 2, ".wav"},
      {"song render --seconds=-5 slow.mid x.wav", 2, "--seconds"},
      {"song render slow.mid x.wav --opl=zz", 2, "--opl"},
      {"font render --style=zz hi x.png", 2, "--style"},
      {"font render --colour=999 hi x.png", 2, "--colour"},
      // Paths under a regular file: no one can create them, root included.
      {"kit check pic.png/kit", 2, "pic.png/kit"},
      {"pack extract " + demo + "/DEMO.IMG 0 pic.png/x.bin", 1, "cannot write pic.png/x.bin"},
      {"song render QZ.FNT x.wav", 1, "not a song"},
      {"song info pic.png", 1, "not a song"},
      {"pcx to-png pic.png x.png", 1, "PCX"},
      {"pack list pic.png", 1, "not a resource pack"},
      {"img from-png huge.png x.img", 1, "too large"},
      {"img from-png big.png x.img", 1, "too large"},
      {"pcx from-png big.png x.pcx", 1, "too large"},
      {"img from-png rgb.png x.img", 1, "--palette"},
      {"song info missing.mid", 1, "cannot read"},
      {"song compile loud.score x.mid", 1, "line 1: velocity 1-127"},
      {"song compile huge.score x.mid", 1, "line 1: velocity 1-127"},
      {"pcx info noise.bin", 1, "noise.bin: not a PCX file: it does not begin with the maker byte 10"},
      {"pcx info planes.pcx", 1, "planes.pcx: not a PCX file: 7 planes"},
      {"song compile noise.bin x.mid", 1, "noise.bin line "},  // the noise's bytes as \xNN
      // A write that fails, at the end of the file or in the middle, is no success.
      {"song compile good.score /dev/full", 1, "cannot write /dev/full: " + std::string(std::strerror(ENOSPC))},
      {"font render --font=QZ.FNT hi /dev/full", 1, "cannot write /dev/full: " + std::string(std::strerror(ENOSPC))},
      {"song render slow.mid full.wav", 1, "cannot write full.wav: " + std::string(std::strerror(ENOSPC))},
      // A folder where a file is read is a failure in words (it was an uncaught
      // exception), and a device that never ends is not read into all of memory.
      {"pcx info .", 1, "cannot read .: it is a folder, not a file"},
      {"pcx info /dev/zero", 1, "cannot read /dev/zero: it is a device or a pipe, not a file"},
      {"song compile missing.score x.mid", 1, "cannot read missing.score: " + std::string(std::strerror(ENOENT))},
  };
  for (const Case& c : cases) {
    const ToolRun r = qztool(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << ": " << r.output;
    EXPECT_EQ(r.output.rfind("qztool: ", 0), 0u) << c.args << ": " << r.output;
    EXPECT_TRUE(printable_text(r.output.substr(0, r.output.size() - 1)))
        << c.args << ": not UTF-8 text without control characters: " << r.output;
  }
  EXPECT_EQ(qztool("--help").code, 0);
}

TEST_F(QztoolTest, SongInfoSaysWhatTheSequencerPlays) {
  const ToolRun r = qztool("song info slow.mid");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("the BIOS rate, 18.2 ticks a second"), std::string::npos) << r.output;
  // 1000 ticks at 18.2 a second are 54.9 s, so the length shown follows the rate that is really
  // played and not a default tempo from the MIDI standard.
  EXPECT_NE(r.output.find("1000 ticks, 54.9 s"), std::string::npos) << r.output;
  const ToolRun demo = qztool(std::string("song info ") + QZ_DEMO_DATA + "/QZ.MUS 10");
  EXPECT_NE(demo.output.find("4 timbre(s)"), std::string::npos) << demo.output;
}

TEST_F(QztoolTest, FontRenderDrawsEveryLineAsWideAsItIs) {
  std::string text;
  for (int i = 0; i < 13; ++i) text += (i == 5 ? std::string(50, 'W') : "line") + "\n";
  ASSERT_EQ(qztool("font render --font=QZ.FNT '" + text + "' out.PNG").code, 0);
  const auto read = qz::read_indexed_png("out.PNG", qz::PngLimit{4096, 4096, 1 << 24, "a test"});
  ASSERT_TRUE(read) << read.why();
  const qz::IndexedPicture& pic = *read;
  EXPECT_EQ(pic.width, 50 * 8 + 4);
  EXPECT_EQ(pic.height, 13 * 18 + 4);
  // Ink in the last character of the long line and in the last line.
  auto ink_in = [&pic](int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (pic.pixels[y * pic.width + x]) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(ink_in(2 + 49 * 8, 2 + 5 * 18, 2 + 50 * 8 - 1, 2 + 5 * 18 + 15));
  EXPECT_TRUE(ink_in(2, 2 + 12 * 18, 33, 2 + 12 * 18 + 15));
}

// An Image record cut short keeps its whole rows, and the tool says how
// many in one line of its own, not as a failure.
TEST_F(QztoolTest, AShortImageRecordBecomesItsWholeRowsWithANote) {
  write_file("short.img", {2, 0, 3, 0, 1, 2, 3, 4, 5});  // 2 x 3: two rows and a piece
  const ToolRun r = qztool("img to-png short.img short.png");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output, "qztool: short.img holds 2 of its 3 rows; writing those\n");
  const auto read = qz::read_indexed_png("short.png", qz::PngLimit{16, 16, 256, "a test"});
  ASSERT_TRUE(read) << read.why();
  EXPECT_EQ(read->width, 2);
  EXPECT_EQ(read->height, 2);
  EXPECT_EQ(read->pixels, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(QztoolTest, PicturesMapToTheNearestColoursOfAPalette) {
  std::vector<std::uint8_t> pal(768, 128);
  // Entries 0 to 3 are black, red, green and blue; the other 252 stay mid grey.
  const std::uint8_t first[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  std::copy(std::begin(first), std::end(first), pal.begin());
  write_file("QZ.PAL", pal);
  ASSERT_EQ(qztool("img from-png --palette=QZ.PAL rgb.png x.img").code, 0);
  // Width 3 and height 1, then the indices: (250, 10, 10) goes to red at 1, the blue to 3, and the
  // transparent pixel to 0 whatever its colour.
  EXPECT_EQ(read_file("x.img"), std::string("\x03\x00\x01\x00\x01\x03\x00", 7));  // red, blue, transparent
  // A mid grey between black (1; 0 is kept for transparency) and white:
  // all white plain, a mixture dithered.
  std::vector<std::uint8_t> bw(768, 255);
  // Six zero components make entries 0 and 1 black. 128 is one unit nearer to 255 than to 0, so
  // without dithering the whole picture turns white.
  std::fill_n(bw.begin(), 6, 0);
  write_file("BW.PAL", bw);
  write_rgba_png("grey.png", 16, 16, [](int, int) { return std::array<std::uint8_t, 4>{128, 128, 128, 255}; });
  for (const bool dither : {false, true}) {
    ASSERT_EQ(qztool(std::string("img from-png --palette=BW.PAL grey.png g.img") + (dither ? " --dither" : "")).code, 0);
    const std::string img = read_file("g.img");
    // Skips the four header bytes, whose values are no pixels, and counts index 1, the black that
    // opaque pixels may use.
    const auto black = std::count(img.begin() + 4, img.end(), '\1');
    if (dither) {
      // Half of the 256 pixels should be black to look mid grey; the tolerance leaves the exact
      // pattern to the tool.
      EXPECT_NEAR(black, 128, 16);
    } else {
      EXPECT_EQ(black, 0);
    }
  }
  // A PCX picture made from it carries the palette and reads back.
  ASSERT_EQ(qztool("pcx from-png --palette=QZ.PAL rgb.png x.pcx").code, 0);
  EXPECT_EQ(qztool("pcx to-png x.pcx back.png").code, 0);
}

TEST_F(QztoolTest, RoundTripsGiveTheSameBytes) {
  std::vector<std::uint8_t> pal(768);
  // The values wrap at 256 and use the full eight bits, so a step that cut them to six bits on the
  // way through the PNG would change the file.
  for (int i = 0; i < 768; ++i) pal[i] = static_cast<std::uint8_t>(i * 7);
  write_file("QZ.PAL", pal);
  ASSERT_EQ(qztool("palette show QZ.PAL swatch.png").code, 0);
  ASSERT_EQ(qztool("palette from-png swatch.png back.pal").code, 0);
  EXPECT_EQ(read_file("back.pal"), read_file("QZ.PAL"));
  ASSERT_EQ(qztool("font sheet --font=QZ.FNT sheet.png").code, 0);
  ASSERT_EQ(qztool("font build sheet.png back.fnt").code, 0);
  EXPECT_EQ(read_file("back.fnt"), read_file("QZ.FNT"));
  // The demo kit's songs come from its scores through the same compiler.
  ASSERT_EQ(qztool("song compile " QZ_SOURCE_DIR "/assets/demo_kit/songs/opening.score opening.mid").code, 0);
  // Entry 10 of the demo song pack is the opening song. Equal bytes show that the score and the
  // packed song have not drifted apart.
  ASSERT_EQ(qztool(std::string("pack extract ") + QZ_DEMO_DATA + "/QZ.MUS 10 entry.mid").code, 0);
  EXPECT_EQ(read_file("opening.mid"), read_file("entry.mid"));
  // An Image entry to a PNG whatever the case of its name.
  ASSERT_EQ(qztool(std::string("pack extract ") + QZ_DEMO_DATA + "/DEMO.IMG 1 sprite.PNG").code, 0);
  // A PNG file has "PNG" at bytes 1 to 3, after the leading 0x89. An extraction that missed the
  // upper-case ending would have written the raw record instead.
  EXPECT_EQ(read_file("sprite.PNG").substr(1, 3), "PNG");
}

// kit check reports what a program would make of each file.
TEST_F(QztoolTest, KitCheckDecodesEachFileAsTheProgramsDo) {
  const std::filesystem::path kit = dir.path() / "kit";
  std::filesystem::copy(QZ_DEMO_DATA, kit);
  std::vector<std::uint8_t> noise(3000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  write_file((kit / "OPEN1.PCX").string(), noise);
  // Song 10: a header claiming 65535 tracks, with one empty track.
  std::vector<std::uint8_t> empty = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0xFF, 0xFF, 0, 96,
                                     'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
  std::vector<qz::PackEntry> songs(10);
  songs.push_back(empty);
  songs.push_back(Smf().track().event(0, {0x90, 60, 100}).event(10, {0x80, 60, 0}).end().bytes());
  write_file((kit / "QZ.MUS").string(), *qz::build_pack(songs));
  write_file((kit / "QZ.CFG").string(), {'1', ' ', '5', '1', '6', ' ', '0', '\n'});
  const ToolRun r = qztool("kit check " + kit.string());
  EXPECT_EQ(r.code, 1) << r.output;
  for (const char* line : {"OPEN1.PCX    BAD  does not decode", "QZ.MUS 10    BAD  only the first 16 of its 65535",
                           "QZ.MUS 11    ok   1 tracks, 1 notes", "QZ.MUS 12    BAD  missing",
                           "QZ.CFG       ok   music on, volume 516 %", "on the PC speaker"}) {
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  }
}

}  // namespace
