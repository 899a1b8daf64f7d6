// PCX decoding: run-length rules, caps, the end-of-file fill, bad files,
// and files written by programs we did not write.
#include <cstdlib>
#include <fstream>

#include "engine/video/pcx.h"
#include "tools/lib/png_io.h"
#include "tests/support.h"

namespace {

// Makes an 8-bit, one-plane header. The corners are inclusive, so 0 to 3 is 4 pixels. An xmax
// below xmin is not rejected: 10 and 4 give a line length of -5, stored as 65531.
std::string header(int xmin, int ymin, int xmax, int ymax) {
  std::string h(128, '\0');
  auto word = [&h](int at, int v) {
    h[at] = static_cast<char>(v & 0xFF);
    h[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = 8;
  word(4, xmin);
  word(6, ymin);
  word(8, xmax);
  word(10, ymax);
  h[65] = 1;
  word(66, xmax - xmin + 1);
  return h;
}

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

// Widened to int so that a failure prints numbers and not characters. The length comes from the
// block's size, not from width times height, so surplus pixels would fail the comparison too.
std::vector<int> pixels_of(const Image& img) {
  return std::vector<int>(image_pixels(img), image_pixels(img) + (img.size() - kImageHeaderBytes));
}

TEST(Pcx, RunLengthRulesOnASmallPicture) {
  struct Case {
    const char* what;
    std::string data;  // after the header of a 4 x 2 picture
    std::vector<int> want;
  };
  // A byte of 0xC0 or more is a run: its low six bits are the count and the next byte is the
  // value. So C3 7 gives 7 7 7, and C0 99 uses up both bytes for no pixels. The value 197 (0xC5)
  // itself has to be written as C1 C5. In the cut run, CA asks for ten 5s with two places left in
  // the row: two are kept, the other eight are dropped, and 6 starts the second row.
  const Case cases[] = {
      {"literals", bytes({1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3, 4, 5, 6, 7, 8}},
      {"a run of three", bytes({0xC3, 7, 9, 0xC4, 2}), {7, 7, 7, 9, 2, 2, 2, 2}},
      {"a run of zero makes nothing", bytes({0xC0, 99, 1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3, 4, 5, 6, 7, 8}},
      {"0xBF is a literal", bytes({0xBF, 0xC1, 0xC5, 0xC2, 0, 0xC4, 9}), {191, 197, 0, 0, 9, 9, 9, 9}},
      {"a run past the row end is cut", bytes({1, 2, 0xCA, 5, 6, 7, 8, 9}), {1, 2, 5, 5, 6, 7, 8, 9}},
      {"the end of the file fills with 255", bytes({1, 2, 3}), {1, 2, 3, 255, 255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedWorkDir dir;
    dir.write("P.PCX", header(0, 0, 3, 1) + c.data);
    const ImagePtr img = load_pcx("P.PCX");
    ASSERT_TRUE(img);
    EXPECT_EQ(image_width(*img), 4);
    EXPECT_EQ(image_height(*img), 2);
    EXPECT_EQ(pixels_of(*img), c.want);
  }
}

TEST(Pcx, FullScreenHeaderAndCaps) {
  ScopedWorkDir dir;
  dir.write("FULL.PCX", header(0, 0, 319, 199) + std::string(200 * 6, '\0'));  // ends early: 255 after
  const ImagePtr full = load_pcx("FULL.PCX");
  ASSERT_TRUE(full);
  EXPECT_EQ((std::vector<int>((*full).begin(), (*full).begin() + 4)), (std::vector<int>{0x40, 0x01, 0xC8, 0x00}));
  EXPECT_EQ(full->size(), 64004u);
  EXPECT_EQ((*full)[4 + 1199], 0);
  EXPECT_EQ((*full)[4 + 1200], 255);

  // 400-pixel lines: load_pcx cuts them into 320-pixel rows (sheared),
  // decode_pcx_into keeps them and drops columns 320-399.
  std::string wide;
  // Columns 0-319 name their line (1, 2, 3) and the 80 past them are 100, so one pixel tells which
  // line it came from and whether the tail was kept.
  for (int row = 0; row < 3; ++row) {
    for (int x = 0; x < 400; ++x) wide.push_back(static_cast<char>(x < 320 ? 1 + row : 100));
  }
  dir.write("WIDE.PCX", header(0, 0, 399, 2) + wide);
  const ImagePtr cut = load_pcx("WIDE.PCX");
  EXPECT_EQ(image_width(*cut), 320);
  EXPECT_EQ((*cut)[4 + 320], 100);  // the second row starts with the first line's tail
  std::vector<std::uint8_t> buf(4 + 320 * 3 + 16, 0xEE);
  decode_pcx_into(buf.data(), buf.size(), 0, 0, "WIDE.PCX");
  // Here row 1 starts with the second line's own value, where load_pcx had 100 in the same place.
  // The 16 bytes after the three rows are a guard that must keep 0xEE.
  EXPECT_EQ(buf[4 + 320], 2);
  EXPECT_EQ(buf[4 + 2 * 320 + 319], 3);
  EXPECT_EQ(buf[4 + 3 * 320], 0xEE);

  // xmax below xmin: a huge width, capped.
  dir.write("ODD.PCX", header(10, 0, 4, 0) + std::string(10, '\1'));
  const ImagePtr odd = load_pcx("ODD.PCX");
  EXPECT_EQ(image_width(*odd), 320);
  EXPECT_EQ(image_height(*odd), 1);
}

TEST(Pcx, DecodeIntoStaysInsideTheBuffer) {
  ScopedWorkDir dir;
  std::string screen(64000, '\x07');
  dir.write("S.PCX", header(0, 0, 319, 199) + screen);
  std::vector<std::uint8_t> buf(64004 + 8, 0xEE);
  // The size passed is 8 less than the buffer really has, so a write just past it lands in bytes
  // the test can look at.
  decode_pcx_into(buf.data(), 64004, 0, 0, "S.PCX");
  EXPECT_EQ(buf[4], 7);
  EXPECT_EQ(buf[64003], 7);
  EXPECT_EQ(buf[64004], 0xEE);
  // Placed lower and to the right: the rest of the screen is dropped.
  std::fill(buf.begin(), buf.end(), 0xEE);
  decode_pcx_into(buf.data(), 64004, 300, 190, "S.PCX");
  // From (300, 190) only 20 columns and 10 rows fit: the last pixel of row 199 is painted, and row
  // 189, just above the picture, is not.
  EXPECT_EQ(buf[4 + 199 * 320 + 319], 7);
  EXPECT_EQ(buf[4 + 189 * 320 + 319], 0xEE);
  // A narrow picture placed past its own width: into the next rows, never
  // past the buffer.
  dir.write("N.PCX", header(0, 0, 9, 9) + std::string(100, '\x05'));
  std::vector<std::uint8_t> small(4 + 100, 0xEE);
  decode_pcx_into(small.data(), small.size(), 8, 8, "N.PCX");
  // Rows here are the picture's own 10 pixels wide, so (8, 8) is pixel 8 * 10 + 8 = 88, and 12
  // places are left for the 100 pixels.
  EXPECT_EQ(small[4 + 8 * 10 + 8], 5);
  EXPECT_EQ(small[4 + 8 * 10 + 7], 0xEE);
}

TEST(Pcx, BadFilesGiveNothing) {
  ScopedWorkDir dir;
  dir.write("SHORT.PCX", header(0, 0, 319, 199).substr(0, 100));
  EXPECT_EQ(load_pcx("SHORT.PCX"), nullptr);
  EXPECT_EQ(load_pcx("MISSING.PCX"), nullptr);
  std::vector<std::uint8_t> buf(16, 0xEE);
  decode_pcx_into(buf.data(), buf.size(), 0, 0, "SHORT.PCX");
  decode_pcx_into(buf.data(), buf.size(), 0, 0, "MISSING.PCX");
  EXPECT_EQ(buf, std::vector<std::uint8_t>(16, 0xEE));
  EXPECT_EQ(read_pcx_palette("MISSING.PCX"), nullptr);
  // One pixel, the 0x0C marker, then 768 palette bytes. The different last byte pins down the
  // position: a read one byte early would start with 0x0C and end with 0x11.
  dir.write("PAL.PCX", header(0, 0, 0, 0) + bytes({1, 0x0C}) + std::string(767, '\x11') + "\x22");
  const auto pal = read_pcx_palette("PAL.PCX");
  ASSERT_TRUE(pal);
  EXPECT_EQ((*pal)[0], 0x11);
  EXPECT_EQ((*pal)[767], 0x22);
}

// The following need ImageMagick and netpbm (installed by the set-up step).
bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Void because ASSERT_EQ returns from the function it stands in. It leaves only sh: the calling
// test is marked failed but goes on to its next line.
void sh(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

// The RGB bytes of a picture file, through ImageMagick.
std::string rgb_of(const std::string& file) {
  const std::string out = file + ".rgb";
  // A failed conversion gives an empty string, which mismatches then reports as a difference in
  // length.
  if (std::system(("convert " + file + " -depth 8 rgb:" + out).c_str()) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Bytes that differ (and any difference in length): short to print.
std::size_t mismatches(const std::string& a, const std::string& b) {
  std::size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
  return n;
}

// Three bytes per colour: index 2 takes palette bytes 6, 7 and 8. Colours and not indexes are
// compared because two writers may order the same palette differently.
std::string rgb_of_image(const Image& img, const Palette& pal) {
  std::string s;
  for (std::size_t i = kImageHeaderBytes; i < img.size(); ++i) {
    for (int c = 0; c < 3; ++c) s.push_back(static_cast<char>(pal[img[i] * 3 + c]));
  }
  return s;
}

TEST(PcxInterop, FilesFromNetpbmAndImageMagickDecodeAsTheyDecodeThem) {
  if (!have("convert") || !have("ppmtopcx") || !have("pcxtoppm")) GTEST_SKIP() << "ImageMagick or netpbm missing";
  ScopedWorkDir dir;
  // A gradient with a disc: long runs and single pixels, under 256 colours.
  sh("convert -size 160x90 gradient:navy-orange -fill white -draw 'circle 80,45 80,20' -colors 120 ref.ppm");
  sh("ppmtopcx -8bit ref.ppm > netpbm.pcx 2>/dev/null");
  sh("convert ref.ppm -type palette magick.pcx");
  for (const char* file : {"netpbm.pcx", "magick.pcx"}) {
    SCOPED_TRACE(file);
    const ImagePtr img = load_pcx(file);
    ASSERT_TRUE(img);
    ASSERT_EQ(image_width(*img), 160);
    const std::string ours = rgb_of_image(*img, *read_pcx_palette(file));
    sh(std::string("pcxtoppm ") + file + " > " + file + ".ppm 2>/dev/null");
    EXPECT_EQ(mismatches(ours, rgb_of(file)), 0u);                        // as ImageMagick reads it
    EXPECT_EQ(mismatches(ours, rgb_of(std::string(file) + ".ppm")), 0u);  // as netpbm reads it
  }
}

TEST(PcxInterop, QztoolFromPngReadsBackWithTheEngineAndWithNetpbm) {
  if (!have("convert") || !have("pcxtoppm")) GTEST_SKIP() << "ImageMagick or netpbm missing";
  ScopedWorkDir dir;
  sh("convert -size 97x31 plasma:fractal -colors 200 PNG8:in.png");  // an odd width too
  sh(std::string(QZ_QZTOOL_BIN) + " pcx from-png in.png out.pcx");
  const ImagePtr img = load_pcx("out.pcx");
  ASSERT_TRUE(img);
  const auto pal = read_pcx_palette("out.pcx");
  const std::string want = rgb_of("in.png");
  EXPECT_EQ(mismatches(rgb_of_image(*img, *pal), want), 0u);
  sh("pcxtoppm out.pcx > back.ppm 2>/dev/null");
  EXPECT_EQ(mismatches(rgb_of("back.ppm"), want), 0u);
}

}  // namespace

namespace {

TEST(ImgTool, ImageRecordsGoToPngAndBackIndexForIndex) {
  if (!have("convert")) GTEST_SKIP() << "ImageMagick missing";
  ScopedWorkDir dir;
  sh("convert -size 33x17 plasma:fractal -colors 60 PNG8:in.png");
  const std::string tool = QZ_QZTOOL_BIN;
  sh(tool + " img from-png in.png sprite.img");
  sh(tool + " img to-png sprite.img back.png");
  const auto in = qz::read_indexed_png("in.png", qz::kImageRecord);
  const auto back = qz::read_indexed_png("back.png", qz::kImageRecord);
  ASSERT_TRUE(in) << in.why();
  ASSERT_TRUE(back) << back.why();
  EXPECT_EQ(back->width, 33);
  EXPECT_EQ(back->height, 17);
  // Index for index, not by colour: a palette reordered on the way would look right and still fail
  // here.
  EXPECT_EQ(back->pixels, in->pixels);
  std::ifstream img("sprite.img", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(img)), {});
  // 4 header bytes and 33 * 17 = 561 pixels; 33 is 0x21 and 17 is 0x11.
  EXPECT_EQ(bytes.size(), 4u + 33 * 17);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x21\x00\x11\x00", 4));
}

}  // namespace
