// Sprite files, rotated and stretched sprites, scrolling backgrounds.
#include <algorithm>

#include "engine/sprite/rotate.h"
#include "engine/sprite/scroll.h"
#include "engine/sprite/sprite_file.h"
#include "engine/video/pages.h"
#include "tests/support.h"

namespace {

// Pixel (x, y) gets 1 + y * w + x, counted row by row, so a wrong source pixel shows up as a wrong
// number. The value is cut to a byte: an 8x6 picture stops at 48 and cannot be confused with the
// 0xEE page fill, while a 16x16 one ends in 0.
ImagePtr numbered(int w, int h) {
  ImagePtr img = image_new(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
  for (int i = 0; i < w * h; ++i) image_pixels(*img)[i] = static_cast<std::uint8_t>(1 + i);
  return img;
}
// Reads the picture row by row without a bounds check, so callers keep x and y inside the width
// and height.
std::uint8_t at(const Image& img, int x, int y) { return image_pixels(img)[y * image_width(img) + x]; }

TEST(SpriteFiles, SizesAndLoaders) {
  ScopedWorkDir dir;
  ImagePtr full = image_new(320, 200);
  dir.write("FULL.SPR", std::string(full->begin(), full->end()));
  // The length is passed explicitly because the zero bytes would otherwise end the string after
  // its first character. The bytes are a 1x1 header, low byte first, and one pixel.
  dir.write("ONE.SPR", std::string("\x01\x00\x01\x00\x2A", 5));
  dir.write("INSIDE.DAT", std::string("junk!") + std::string("\x01\x00\x01\x00\x2A", 5));
  // Four bytes of prefix (7 and 9) come before a 2x1 header and its two pixels. The prefixed
  // loader has to return all ten bytes, prefix included.
  dir.write("PRE.SPR", std::string("\x07\x00\x09\x00\x02\x00\x01\x00\x05\x06", 10));
  // The header promises 16 x 16 = 256 pixels but only two follow, so the load has to fail instead
  // of returning a partial picture.
  dir.write("SHORT.SPR", std::string("\x10\x00\x10\x00\x01\x02", 6));
  EXPECT_EQ(image_file_size("FULL.SPR"), 64004);
  const ImagePtr f = image_load("FULL.SPR");
  ASSERT_TRUE(f);
  // The block starts with the header as stored: 320 is 0x0140 and 200 is 0x00C8, each with its low
  // byte first.
  EXPECT_EQ((std::vector<int>(f->begin(), f->begin() + 4)), (std::vector<int>{0x40, 0x01, 0xC8, 0x00}));
  EXPECT_EQ(image_load("ONE.SPR")->size(), 5u);
  EXPECT_EQ(*image_load_at("ONE.SPR", 0), *image_load("ONE.SPR"));
  EXPECT_EQ(*image_load_at("INSIDE.DAT", 5), *image_load("ONE.SPR"));
  const BlockPtr pre = image_load_prefixed("PRE.SPR");
  ASSERT_TRUE(pre);
  EXPECT_EQ(*pre, (Block{7, 0, 9, 0, 2, 0, 1, 0, 5, 6}));
  EXPECT_EQ(image_load("SHORT.SPR"), nullptr);
  EXPECT_EQ(image_load("MISSING.SPR"), nullptr);
  EXPECT_EQ(image_load_at("ONE.SPR", 100), nullptr);
  // After a four-byte prefix this five-byte file has a single byte left, too little for a width
  // and height.
  EXPECT_EQ(image_load_prefixed("ONE.SPR"), nullptr);
  // The size is kept to 16 bits: 65535 x 65535 + 4 = 0xFFFE0005.
  dir.write("HUGE.SPR", std::string("\xFF\xFF\xFF\xFF", 4));
  EXPECT_EQ(image_file_size("HUGE.SPR"), 5);
  // Even the wrapped size of 5 is one byte more than the file holds, so the load fails.
  EXPECT_EQ(image_load("HUGE.SPR"), nullptr);
}

// Points draw_target at a private page filled with 0xEE, so a pixel the drawing code left alone
// can be told from a drawn one.
class RotateTest : public ::testing::Test {
 protected:
  // Tests also call this between drawings to go on with a fresh 0xEE page.
  void SetUp() override {
    page = std::make_unique<Page>();
    std::fill_n(page->pixels, kPageBytes, 0xEE);
    saved = draw_target;
    draw_target = page.get();
  }
  void TearDown() override { draw_target = saved; }
  std::uint8_t px(int x, int y) const { return page->pixels[y * 320 + x]; }
  // Returns a copy, so a picture taken before another SetUp can still be compared after the page
  // is replaced.
  std::vector<std::uint8_t> snapshot() const { return {page->pixels, page->pixels + kPageBytes}; }
  std::unique_ptr<Page> page;
  Page* saved = nullptr;
};

TEST_F(RotateTest, AtOneToOneAndDoubleSize) {
  const ImagePtr img = numbered(8, 6);
  // Scale 32 is one to one and the result is the width of the drawn box. The box is centred on the
  // given point: 160 - 8 / 2 = 156 and 100 - 6 / 2 = 97. Scanning the whole page also shows that
  // nothing outside the box changed.
  EXPECT_EQ(sprite_draw_rotated(160, 100, img.get(), 32, 0), 8);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool inside = x >= 156 && x <= 163 && y >= 97 && y <= 102;
      ASSERT_EQ(px(x, y), inside ? at(*img, x - 156, y - 97) : 0xEE) << x << "," << y;
    }
  }
  SetUp();
  // Scale 64 doubles both sides to 16x12, starting at (152, 94), and each source pixel covers a
  // 2x2 square.
  EXPECT_EQ(sprite_draw_rotated(160, 100, img.get(), 64, 0), 16);
  for (int y = 94; y < 106; ++y) {
    for (int x = 152; x < 168; ++x) ASSERT_EQ(px(x, y), at(*img, (x - 152) / 2, (y - 94) / 2));
  }
  EXPECT_EQ(px(151, 94), 0xEE);
  EXPECT_EQ(px(168, 105), 0xEE);
}

TEST_F(RotateTest, QuarterAndHalfTurns) {
  const ImagePtr img = numbered(4, 3);
  // 90: a 3-wide, 4-high box from (99, 98); its top row maps outside.
  EXPECT_EQ(sprite_draw_rotated(100, 100, img.get(), 32, 90), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(px(99 + i, 98), 0xEE);
    // Going down the box walks the source columns backwards, and going right walks the source
    // rows. Box row 0 would need column 4 of a 4-wide picture, so it stays undrawn; (99, 99) shows
    // source (3, 0), value 4.
    for (int j = 1; j < 4; ++j) EXPECT_EQ(px(99 + i, 98 + j), at(*img, 4 - j, i)) << i << "," << j;
  }
  const auto quarter = snapshot();
  // 450 and 810 are 90 plus one and two full turns, so the page has to match byte for byte.
  for (const std::int16_t same : {450, 810}) {
    SetUp();
    sprite_draw_rotated(100, 100, img.get(), 32, same);
    EXPECT_EQ(snapshot(), quarter) << same;
  }
  // 180: a 4x3 box from (98, 99); its first row and column stay undrawn.
  SetUp();
  EXPECT_EQ(sprite_draw_rotated(100, 100, img.get(), 32, 180), 4);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The source pixel is (4 - i, 3 - j). At i = 0 or j = 0 that is column 4 or row 3, just
      // outside the picture; (99, 100) shows source (3, 2), value 12.
      const std::uint8_t want = (i == 0 || j == 0) ? 0xEE : at(*img, 4 - i, 3 - j);
      EXPECT_EQ(px(98 + i, 99 + j), want) << i << "," << j;
    }
  }
}

TEST_F(RotateTest, FullTurnsAndTheCornersAt45) {
  const ImagePtr img = numbered(8, 6);
  sprite_draw_rotated(160, 100, img.get(), 32, 0);
  const auto upright = snapshot();
  for (const std::int16_t angle : {360, 720, -360}) {
    SetUp();
    sprite_draw_rotated(160, 100, img.get(), 32, angle);
    EXPECT_EQ(snapshot(), upright) << angle;
  }
  SetUp();
  const ImagePtr square = numbered(16, 16);
  const int bw = sprite_draw_rotated(160, 100, square.get(), 32, 45);
  ASSERT_GT(bw, 16);
  // The picture is square, so the box width also serves as its height. The box corners lie outside
  // the tilted square and keep the fill.
  const int x0 = 160 - bw / 2, y0 = 100 - bw / 2;
  EXPECT_EQ(px(x0, y0), 0xEE);
  EXPECT_EQ(px(x0 + bw - 1, y0), 0xEE);
  EXPECT_NE(px(160, 100), 0xEE);
}

TEST_F(RotateTest, NothingForAScaleOfZeroOrSizesPastTheLimits) {
  const ImagePtr img = numbered(8, 6);
  EXPECT_EQ(sprite_draw_rotated(160, 100, img.get(), 0, 0), 0);
  EXPECT_EQ(sprite_draw_rotated(160, 100, img.get(), 5000, 0), 0);
  const ImagePtr wide = image_new(1100, 2);
  EXPECT_EQ(sprite_draw_rotated(160, 100, wide.get(), 32, 30), 0);
  EXPECT_EQ(sprite_draw_rotated(160, 100, nullptr, 32, 0), 0);
  // One comparison covers the four refused calls above: none of them may touch the page.
  EXPECT_EQ(snapshot(), std::vector<std::uint8_t>(kPageBytes, 0xEE));
  // Off the page: drawn only where it lands on it.
  EXPECT_EQ(sprite_draw_rotated(-2, -2, img.get(), 32, 0), 8);
  // The 8x6 box starts at (-6, -5), so page pixel (0, 0) shows source (6, 5). The returned width
  // is still the unclipped 8.
  EXPECT_EQ(px(0, 0), at(*img, 6, 5));
}

TEST_F(RotateTest, ColumnStretch) {
  const ImagePtr img = numbered(3, 4);
  sprite_column_stretch(10, 20, img.get(), 1, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(px(10, 20 + i), at(*img, 1, i));
  sprite_column_stretch(11, 20, img.get(), 2, 8);
  // Stretching four rows to eight shows each source row twice, hence i / 2.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(px(11, 20 + i), at(*img, 2, i / 2));
  sprite_column_stretch(12, -5, img.get(), 0, 8);  // the first five fall above the page
  // Starting at row -5, steps 5 to 7 land on page rows 0 to 2 and show source rows 2, 3 and 3.
  // Clipping must not restart the picture at its first row.
  for (int i = 5; i < 8; ++i) EXPECT_EQ(px(12, i - 5), at(*img, 0, i / 2));
  EXPECT_EQ(px(12, 3), 0xEE);
  sprite_column_stretch(13, 0, img.get(), 3, 4);   // no such column
  sprite_column_stretch(400, 0, img.get(), 0, 4);  // off the page
  sprite_column_stretch(13, 0, img.get(), 0, 0);
  EXPECT_EQ(px(13, 0), 0xEE);
}

// A block shorter than its header: the header's size places the picture,
// and the pixels the block lacks are left out.
TEST_F(RotateTest, ShortBlocksKeepTheHeadersGeometry) {
  ImagePtr img = numbered(8, 6);
  img->resize(kImageHeaderBytes + 8 * 3 + 2);  // three whole rows and two pixels
  EXPECT_EQ(sprite_draw_rotated(160, 100, img.get(), 32, 0), 8);
  for (int y = 97; y <= 102; ++y) {
    for (int x = 156; x <= 163; ++x) {
      const int i = (y - 97) * 8 + (x - 156);
      // 26 pixels remain, so the last one drawn is at (157, 100), with index 25 and value 26.
      EXPECT_EQ(px(x, y), i < 26 ? 1 + i : 0xEE) << x << "," << y;
    }
  }
  SetUp();
  sprite_column_stretch(10, 20, img.get(), 1, 6);  // rows 0..5 of column 1; 4 and 5 missing
  // Row 3 of column 1 is pixel 25, the last one kept; row 4 would need pixel 33.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(px(10, 20 + i), i < 4 ? 1 + i * 8 + 1 : 0xEE) << i;
  // No pixels at all: the box is walked all the same.
  SetUp();
  const ImagePtr empty = image_new(0, 5);
  // A quarter turn swaps the sides, so the height of 5 becomes the box width that is returned.
  EXPECT_EQ(sprite_draw_rotated(100, 100, empty.get(), 32, 90), 5);
  EXPECT_EQ(snapshot(), std::vector<std::uint8_t>(kPageBytes, 0xEE));
}

// Swaps pages 1 to 3 for private ones: 2 and 3 hold the backgrounds and 1 receives the output.
class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 1; i < 4; ++i) own[i] = std::make_unique<Page>();
    for (int i = 0; i < 4; ++i) saved[i] = pages[i];
    saved_target = draw_target;
    for (int i = 1; i < 4; ++i) pages[i] = own[i].get();
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Page 2 stays below 0x80 and page 3 has the top bit set, so a pixel tells which page it
        // came from. The uneven steps make neighbouring pixels differ, which exposes a copy that
        // is off by one.
        pages[2]->pixels[y * 320 + x] = static_cast<std::uint8_t>((x * 3 + y * 7) & 0x7F);
        pages[3]->pixels[y * 320 + x] = static_cast<std::uint8_t>(0x80 | ((x * 5 + y * 11) & 0x7F));
      }
    }
    draw_target = pages[1];
  }
  // The globals must be put back here because the private pages are freed with the fixture.
  void TearDown() override {
    for (int i = 0; i < 4; ++i) pages[i] = saved[i];
    draw_target = saved_target;
  }
  std::uint8_t bg2(int x, int y) const { return pages[2]->pixels[y * 320 + x]; }
  std::uint8_t bg3(int x, int y) const { return pages[3]->pixels[y * 320 + x]; }
  std::uint8_t out(int x, int y) const { return pages[1]->pixels[y * 320 + x]; }
  std::unique_ptr<Page> own[4];
  Page* saved[4] = {};
  Page* saved_target = nullptr;
};

// In C++ the remainder takes the sign of v, so -1 % 640 is -1; adding n and reducing again gives
// 639.
int wrapped(int v, int n) { return ((v % n) + n) % n; }

TEST_F(ScrollTest, EveryTargetPixelShowsItsBackgroundPixel) {
  // Pages 2 and 3 side by side form a strip 640 wide that repeats. Offset 32767 starts at column
  // 127 of page 2, and -32768 at strip column 512, which is column 192 of page 3.
  for (const std::int16_t off : {0, 320, 640, -640, -1, 500, 1, 639, 32767, -32768}) {
    scroll_horizontal(off);
    for (int y = 0; y < 200; y += 13) {
      for (int x = 0; x < 320; ++x) {
        const int bx = wrapped(off + x, 640);
        ASSERT_EQ(out(x, y), bx < 320 ? bg2(bx, y) : bg3(bx - 320, y)) << "horizontal " << off << " at " << x;
      }
    }
  }
  // Here the pages are stacked into a strip 400 high: 12345 leaves 345, so the top row shows row
  // 145 of page 3.
  for (const std::int16_t off : {0, 199, 200, 399, -1, 400, 12345}) {
    scroll_vertical(off);
    for (int y = 0; y < 200; ++y) {
      const int by = wrapped(off + y, 400);
      for (int x = 0; x < 320; x += 17) {
        ASSERT_EQ(out(x, y), by < 200 ? bg2(x, by) : bg3(x, by - 200)) << "vertical " << off << " at " << y;
      }
    }
  }
  struct Pos {
    std::int16_t x, y;
  };
  // This scroll wraps page 2 onto itself in both directions. For (1000, -999) the top left pixel
  // is page 2's (40, 1).
  for (const Pos p : {Pos{0, 0}, Pos{10, 0}, Pos{0, 20}, Pos{10, 20}, Pos{-1, -1}, Pos{319, 199}, Pos{1000, -999}}) {
    scroll_wrap(p.x, p.y);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; x += 7) {
        ASSERT_EQ(out(x, y), bg2(wrapped(p.x + x, 320), wrapped(p.y + y, 200))) << p.x << "," << p.y;
      }
    }
  }
}

// Spells out the seams as plain numbers, independent of wrapped().
TEST_F(ScrollTest, SpecificEdges) {
  scroll_horizontal(-1);
  EXPECT_EQ(out(0, 5), bg3(319, 5));
  EXPECT_EQ(out(1, 5), bg2(0, 5));
  scroll_horizontal(500);
  // 500 - 320 = 180, so page 3 supplies its last 140 columns and page 2 follows from output column
  // 140.
  EXPECT_EQ(out(0, 5), bg3(180, 5));
  EXPECT_EQ(out(139, 5), bg3(319, 5));
  EXPECT_EQ(out(140, 5), bg2(0, 5));
  scroll_vertical(199);
  EXPECT_EQ(out(7, 0), bg2(7, 199));
  EXPECT_EQ(out(7, 1), bg3(7, 0));
}

}  // namespace
