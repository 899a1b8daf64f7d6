// Primitives, raw blits, clipped draws, the overlap test and the capture.
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/video/blit.h"
#include "engine/video/clip.h"
#include "engine/video/pages.h"
#include "engine/video/primitives.h"
#include "pc/machine.h"
#include "pc/program_run.h"

#include <gtest/gtest.h>

namespace {

// Tests of the drawing operations, judged pixel by pixel. Most of them share a fixture that points
// the global draw_target at a private page filled with 0x80, draw on it, and compare the result
// with values worked out by hand. Where hand values would be too many, a plain model in the test
// paints the same picture into a vector and the two are compared whole. changed() counts the
// pixels that left the background, so a total next to a few spot checks also catches pixels drawn
// where none belong. The capture test at the end leaves the fixture aside and reads the emulated
// machine's screen.
class DrawTest : public ::testing::Test {
 protected:
  // Test bodies call this again between their parts: a new page at 0x80 makes changed() count from
  // zero for what follows.
  void SetUp() override {
    page = std::make_unique<Page>();
    std::fill_n(page->pixels, kPageBytes, 0x80);
    saved_target = draw_target;
    draw_target = page.get();
  }
  void TearDown() override {
    draw_target = saved_target;
    // clip_window is global and one test narrows it, so the full screen is put back here. Its
    // bounds are inclusive, hence 319 and 199.
    clip_window = {0, 0, 319, 199};
  }
  // There is no range check: x = 320 would quietly read the first pixel of the next row.
  std::uint8_t px(int x, int y) const { return page->pixels[y * 320 + x]; }
  // A pixel drawn in colour 0x80 counts as unchanged, and so does one toggled twice. Tests that
  // rely on the total must draw in other colours.
  int changed() const { return static_cast<int>(std::count_if(page->pixels, page->pixels + kPageBytes, [](auto v) { return v != 0x80; })); }

  std::unique_ptr<Page> page;
  Page* saved_target = nullptr;
};

// Values run from 1 to 250, so without with_zeros no pixel is transparent. With it, each third
// pixel from the first is 0: the picture begins 0, 2, 3, 0, 5, 6. From pixel 127 on the pattern
// also contains 0x80, which changed() cannot see.
ImagePtr pattern(int w, int h, bool with_zeros = false) {
  ImagePtr img = image_new(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
  for (int i = 0; i < w * h; ++i) {
    image_pixels(*img)[i] = static_cast<std::uint8_t>(with_zeros && i % 3 == 0 ? 0 : 1 + i % 250);
  }
  return img;
}

TEST_F(DrawTest, XorFrameTogglesAndRestores) {
  xor_frame(10, 10, 20, 15, 0xFF);
  EXPECT_EQ(px(10, 10), 0x80);  // corners are visited twice
  EXPECT_EQ(px(20, 15), 0x80);
  EXPECT_EQ(px(15, 10), 0x7F);
  EXPECT_EQ(px(10, 12), 0x7F);
  xor_frame(10, 10, 20, 15, 0xFF);
  EXPECT_EQ(changed(), 0);
  // Here top and bottom fall on the same row. Its inner pixels toggle twice and cancel, while the
  // two ends are toggled once more by the sides, three times in all.
  xor_frame(30, 30, 40, 30, 0xFF);  // a single line: only its ends change
  EXPECT_EQ(changed(), 2);
  EXPECT_EQ(px(30, 30), 0x7F);
  EXPECT_EQ(px(40, 30), 0x7F);
  xor_frame(30, 30, 40, 30, 0xFF);
  xor_frame(50, 50, 50, 50, 0xFF);  // a point: nothing
  EXPECT_EQ(changed(), 0);
  // Plain stores do not cancel, so the same degenerate frame that leaves nothing under XOR leaves
  // one pixel here.
  draw_frame(60, 60, 60, 60, 9);
  EXPECT_EQ(changed(), 1);
}

TEST_F(DrawTest, PanelsAndBevelBoxesHaveTheirExactPixels) {
  draw_panel(10, 10, 20, 20, 7);
  for (int y = 11; y <= 19; ++y) {
    for (int x = 11; x <= 19; ++x) ASSERT_EQ(px(x, y), 7);
  }
  EXPECT_EQ(px(10, 10), 15);
  EXPECT_EQ(px(15, 10), 15);
  EXPECT_EQ(px(10, 15), 15);
  // The two corners shared by a light and a dark side, (20, 10) and (10, 20), belong to the dark
  // one.
  for (auto [x, y] : {std::pair{20, 10}, {10, 20}, {20, 20}, {15, 20}, {20, 15}}) EXPECT_EQ(px(x, y), 0);
  // 11 x 11 with both edges included: 81 pixels of fill and 40 of border.
  EXPECT_EQ(changed(), 121);

  SetUp();
  draw_panel(10, 10, 20, 12, 7);  // one pixel high inside: no fill
  EXPECT_EQ(px(15, 11), 0x80);
  EXPECT_EQ(px(15, 10), 15);
  EXPECT_EQ(px(15, 12), 0);
  draw_panel(30, 10, 30, 20, 7);  // no width: nothing
  // Two rows of 11 plus the two side pixels of row 11. The nine pixels between them stay
  // background, and the panel without width must add nothing to the 24.
  EXPECT_EQ(changed(), 11 * 2 + 1 * 2);

  SetUp();
  draw_bevel_box(0, 0, 16, 16, 32, 5);
  // The colour falls by one per step inwards, from 39 at the edge to 32 at (7, 7). Eight frames on
  // a 17-pixel box leave just (8, 8) for the fill.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(px(i, i), 39 - i) << i;
  EXPECT_EQ(px(16, 0), 39);
  EXPECT_EQ(px(8, 8), 5);
  EXPECT_EQ(changed(), 17 * 17);
}

TEST_F(DrawTest, RemapTablesFindTheNearestColourLowestIndexFirst) {
  Palette pal{};
  auto set = [&pal](int i, int r, int g, int b) {
    pal[i * 3] = static_cast<std::uint8_t>(r);
    pal[i * 3 + 1] = static_cast<std::uint8_t>(g);
    pal[i * 3 + 2] = static_cast<std::uint8_t>(b);
  };
  // The unused entries get a colour far from any grey, so none of them can be nearest to the grey
  // targets below.
  for (int i = 0; i < 256; ++i) set(i, 60, 0, 60);
  set(1, 0, 0, 0);
  set(2, 0, 0, 0);
  set(3, 30, 30, 30);  // distance 3 from (31, 31, 31)
  set(4, 32, 32, 32);  // distance 3 too: the lower index wins
  set(5, 63, 63, 63);
  set(6, 20, 20, 20);
  // Halfway to black, 63 becomes 31, which entries 3 and 4 miss by the same amount. Entries 1 and
  // 2 are both black, so index 2 maps to 1 by the same tie rule.
  build_remap_half(pal, 0, 0, 0);
  EXPECT_EQ(remap_table[5], 3);
  EXPECT_EQ(remap_table[1], 1);
  EXPECT_EQ(remap_table[2], 1);
  // Distance is the sum of the three channel differences: (42 - 32) x 3 = 30 against (42 - 30) x 3
  // = 36.
  build_remap_two_thirds(pal, 0, 0, 0);
  EXPECT_EQ(remap_table[5], 4);  // 42: entry 4 is 30 away, entry 3 is 36
  build_remap_percent(pal, 3, 3, 3, 50);
  EXPECT_EQ(remap_table[1], 1);  // (0 + 3) * 50 / 100 = 1: nearest to black

  // With an identity table a remap of the whole page must change nothing, so the count stays at
  // the 5 x 5 filled square.
  for (int i = 0; i < 256; ++i) remap_table[i] = static_cast<std::uint8_t>(i);
  fill_rect(5, 5, 9, 9, 42);
  remap_rect(0, 0, 319, 199);
  EXPECT_EQ(px(7, 7), 42);
  EXPECT_EQ(changed(), 25);
}

// Coordinates outside the contract: each primitive draws exactly its part
// on the page and nothing around it (the page lies between guard bytes, so
// a stray write shows without sanitizers too).
TEST_F(DrawTest, OutOfContractCoordinatesStayOnThePage) {
  // 4096 bytes are a little over 12 rows. The box that starts at row -6, column 200 would begin
  // 1720 bytes before the page, well inside the front guard.
  constexpr int kGuard = 4096;
  std::vector<std::uint8_t> mem(kPageBytes + 2 * kGuard, 0x5A);
  draw_target = reinterpret_cast<Page*>(mem.data() + kGuard);
  std::vector<std::uint8_t> want(kPageBytes, 0x5A);
  auto on_page = [](int x, int y) { return x >= 0 && x < 320 && y >= 0 && y < 200; };
  // The model of a primitive: f is applied once to each pixel of the inclusive rectangle that lies
  // on the page. It gets a reference, so XOR and remap can read the old value. Each model call has
  // to follow its primitive in the same order, as later draws work on earlier results.
  auto rect = [&](int x1, int y1, int x2, int y2, auto f) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (on_page(x, y)) f(want[y * 320 + x]);
      }
    }
  };
  for (int i = 0; i < 256; ++i) remap_table[i] = static_cast<std::uint8_t>(i);
  // One entry differs from identity, so the remapped corner, filled with 1 just before, shows as
  // 7.
  remap_table[1] = 7;

  fill_rect(-10, -10, 400, 300, 1);
  rect(-10, -10, 400, 300, [](std::uint8_t& v) { v = 1; });
  xor_rect(300, 190, 330, 210, 3);
  rect(300, 190, 330, 210, [](std::uint8_t& v) { v ^= 3; });
  remap_rect(-5, -5, 3, 3);
  rect(-5, -5, 3, 3, [](std::uint8_t& v) { v = remap_table[v]; });
  hline(-100, 5, 500, 2);
  rect(-100, 5, 500, 5, [](std::uint8_t& v) { v = 2; });
  vline(5, -100, 500, 2);
  rect(5, -100, 5, 500, [](std::uint8_t& v) { v = 2; });
  // These three have no counterpart in the model, so they must leave no trace. Computed blindly,
  // (-1, 0) would hit the last byte of the front guard, and (0, 200) the same offset 64000 as
  // (320, 199).
  put_pixel(-1, 0, 3);
  put_pixel(320, 199, 3);  // one past the page's last byte
  put_pixel(0, 200, 3);
  draw_bevel_box(200, -6, 260, 330, 100, 9);  // frames 100..107 from the inside out, then the fill
  for (int i = 0; i < 8; ++i) {
    // i = 0 gives the innermost frame, 207..253 by 1..323 in colour 100; i = 7 gives the box
    // itself, 200..260 by -6..330 in colour 107.
    const int x1 = 200 + 7 - i, y1 = -6 + 7 - i, x2 = 260 - 7 + i, y2 = 330 - 7 + i;
    const auto c = static_cast<std::uint8_t>(100 + i);
    rect(x1, y1, x2, y1, [c](std::uint8_t& v) { v = c; });
    rect(x1, y2, x2, y2, [c](std::uint8_t& v) { v = c; });
    rect(x1, y1, x1, y2, [c](std::uint8_t& v) { v = c; });
    rect(x2, y1, x2, y2, [c](std::uint8_t& v) { v = c; });
  }
  rect(200 + 8, -6 + 8, 260 - 8, 330 - 8, [](std::uint8_t& v) { v = 9; });

  EXPECT_TRUE(std::equal(want.begin(), want.end(), mem.begin() + kGuard)) << "the page";
  EXPECT_TRUE(std::all_of(mem.begin(), mem.begin() + kGuard, [](auto v) { return v == 0x5A; })) << "before the page";
  EXPECT_TRUE(std::all_of(mem.end() - kGuard, mem.end(), [](auto v) { return v == 0x5A; })) << "after the page";
  // A few pixels worked out by hand.
  EXPECT_EQ(mem[kGuard + 2 * 320 + 310], 1);       // filled
  EXPECT_EQ(mem[kGuard + 195 * 320 + 310], 1 ^ 3);  // filled, then toggled
  EXPECT_EQ(mem[kGuard + 5 * 320 + 310], 2);       // the line across
  EXPECT_EQ(mem[kGuard + 3 * 320 + 1], 7);         // remapped from 1
  EXPECT_EQ(mem[kGuard + 100 * 320 + 200], 107);   // the outermost frame
  EXPECT_EQ(mem[kGuard + 100 * 320 + 203], 104);
  EXPECT_EQ(mem[kGuard + 100 * 320 + 208], 9);     // the fill inside the innermost frame
}

// What a clipped draw must leave: the picture at (x, y) cut to the window.
std::vector<std::uint8_t> expected(const std::vector<std::uint8_t>& before, const Image& img, int x, int y,
                                   ClipWindow win, bool transparent, bool mirrored) {
  std::vector<std::uint8_t> page = before;
  const int w = image_width(img), h = image_rows_present(img);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const int px = x + c, py = y + r;
      // The window must lie within the page, since the store below has no check of its own.
      if (px < win.x1 || px > win.x2 || py < win.y1 || py > win.y2) continue;
      // Mirroring comes before cutting. With w = 16 and x = -5, screen column 0 is c = 5 and takes
      // source column 10, so the left cut removes the picture's right-hand columns.
      const std::uint8_t v = image_pixels(img)[r * w + (mirrored ? w - 1 - c : c)];
      if (transparent && v == 0) continue;
      page[py * 320 + px] = v;
    }
  }
  return page;
}

TEST_F(DrawTest, ClippedDrawsDrawExactlyTheIntersectionWithTheWindow) {
  struct Case {
    const char* what;
    int w, h, x, y;
    ClipWindow window;  // set as clip_window; the sprite draws use the screen
  };
  const Case cases[] = {
      {"top-left corner cut", 16, 16, -5, -3, {0, 0, 319, 199}},
      {"bottom-right corner cut", 16, 16, 310, 190, {0, 0, 319, 199}},
      {"right of the screen", 16, 16, 320, 0, {0, 0, 319, 199}},
      {"left of the screen", 16, 16, -16, 0, {0, 0, 319, 199}},
      {"below the screen", 16, 16, 0, 200, {0, 0, 319, 199}},
      {"wider than the screen", 400, 10, -20, 5, {0, 0, 319, 199}},
      {"narrowed window", 32, 32, 90, 140, {100, 50, 199, 149}},
      {"inside", 7, 5, 100, 100, {0, 0, 319, 199}},
  };
  using Draw = std::function<void(int, int, const Image&)>;
  struct Op {
    const char* name;
    Draw draw;
    bool uses_clip_window, transparent, mirrored;
  };
  const Op ops[] = {
      {"draw_image", [](int x, int y, const Image& i) { draw_image(x, y, &i); }, true, false, false},
      {"draw_sprite", [](int x, int y, const Image& i) { draw_sprite(x, y, &i); }, false, true, false},
      {"draw_sprite_mirrored", [](int x, int y, const Image& i) { draw_sprite_mirrored(x, y, &i); }, false, true, true},
      {"draw_block_transparent",
       [](int x, int y, const Image& i) { draw_block_transparent(x, y, image_pixels(i), image_width(i), image_height(i)); },
       true, true, false},
  };
  for (const Case& c : cases) {
    for (const Op& op : ops) {
      SCOPED_TRACE(testing::Message() << op.name << ": " << c.what);
      SetUp();
      clip_window = c.window;
      // Zeros are needed to tell the opaque draw from the transparent ones: it stores them, the
      // others leave the background.
      const ImagePtr img = pattern(c.w, c.h, true);
      const std::vector<std::uint8_t> before(page->pixels, page->pixels + kPageBytes);
      op.draw(c.x, c.y, *img);
      // The narrowed window is set for the sprite draws too, and they must ignore it: at (90, 140)
      // they draw the full 32 x 32, while the others keep just columns 100..121 and rows 140..149.
      const ClipWindow win = op.uses_clip_window ? c.window : ClipWindow{0, 0, 319, 199};
      const auto want = expected(before, *img, c.x, c.y, win, op.transparent, op.mirrored);
      ASSERT_TRUE(std::equal(want.begin(), want.end(), page->pixels));
      TearDown();
    }
  }
}

TEST_F(DrawTest, PixelModesOfTheRawBlits) {
  const std::uint8_t row[] = {1, 2, 3, 0};
  ImagePtr img = image_new(4, 1);
  std::copy(row, row + 4, image_pixels(*img));
  draw_sprite_mirrored(0, 0, img.get());
  // The source's last pixel is 0 and comes first when mirrored, so the background shows at column
  // 0.
  EXPECT_EQ((std::vector<int>{px(0, 0), px(1, 0), px(2, 0), px(3, 0)}), (std::vector<int>{0x80, 3, 2, 1}));

  std::uint8_t dst[3] = {0x03, 0x03, 0x07};
  const std::uint8_t src[3] = {0x10, 0x00, 0x05};
  blit_or(src, 0, 0, 2, 0, 3, dst, 0, 0, 3);
  // 0x03 | 0x10 = 0x13, and 0x07 already holds the bits of 0x05.
  EXPECT_EQ((std::vector<int>{dst[0], dst[1], dst[2]}), (std::vector<int>{0x13, 0x03, 0x07}));
  std::uint8_t fives[256];
  std::fill_n(fives, 256, 5);
  // The table maps 0 to 5 as well, yet the middle byte keeps 0x03: a zero source pixel is skipped
  // before the lookup.
  blit_translate(src, 0, 0, 2, 0, 3, dst, 0, 0, 3, fives);
  EXPECT_EQ((std::vector<int>{dst[0], dst[1], dst[2]}), (std::vector<int>{5, 0x03, 5}));
}

// An opaque copy within one buffer goes row by row from the top, each row
// from the left: a row moved right over itself repeats its first pixels,
// moved left it shifts, and rows moved down repeat the first row.
TEST_F(DrawTest, OverlappingCopiesGoFromTheLeftAndTheTop) {
  struct Case {
    int sx1, sy1, sx2, sy2, dx, dy;
    std::vector<int> want;  // the 4x3 buffer afterwards
  };
  const Case cases[] = {
      {0, 0, 2, 0, 1, 0, {1, 1, 1, 1, 5, 6, 7, 8, 9, 10, 11, 12}},   // right by one: the first pixel runs on
      {1, 0, 3, 0, 0, 0, {2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12}},   // left by one: a shift
      {0, 0, 3, 1, 0, 1, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},      // down by a row: the top row twice
  };
  for (const Case& c : cases) {
    std::uint8_t buf[12];
    for (int i = 0; i < 12; ++i) buf[i] = static_cast<std::uint8_t>(i + 1);
    // A copy that behaved like memmove would fail here: the first case would give 1, 1, 2, 3
    // instead of four ones.
    blit_copy(buf, c.sx1, c.sy1, c.sx2, c.sy2, 4, buf, c.dx, c.dy, 4);
    EXPECT_EQ(std::vector<int>(buf, buf + 12), c.want) << c.sx1 << "," << c.sy1 << " to " << c.dx << "," << c.dy;
  }
}

TEST_F(DrawTest, ScaledSpansAdvanceBeforeEachPixel) {
  struct Case {
    int first, last, start, end;
    std::vector<int> want;  // destination 0..11 afterwards; 0 = untouched
  };
  const Case cases[] = {
      {0, 9, 0, 9, {11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}},   // equal spans: first + 1 on
      {0, 9, 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},            // end = start: nothing
      {0, 9, 0, 4, {12, 14, 16, 18, 0, 0, 0, 0, 0, 0, 0, 0}},        // halved
      {0, 3, 0, 9, {10, 11, 11, 12, 12, 12, 13, 13, 0, 0, 0, 0}},    // enlarged: the last reads one past last
  };
  for (const Case& c : cases) {
    std::uint8_t src[16];
    for (int i = 0; i < 16; ++i) src[i] = static_cast<std::uint8_t>(10 + i);
    // Enlarging 0..3 onto 0..9 reads source 4 for destination 8; as that byte is 0, the pixel
    // stays untouched. The equal and halved spans stop at or before last and never meet it.
    src[c.last + 1] = 0;  // the byte after last: transparent here
    std::uint8_t dst[12] = {};
    blit_span_scaled(src, c.first, c.last, dst, c.start, c.end);
    EXPECT_EQ(std::vector<int>(dst, dst + 12), c.want) << c.first << ".." << c.last << " onto " << c.start << ".." << c.end;
  }
}

TEST_F(DrawTest, OverlapNeedsNonzeroPixelsOfBoth) {
  ImagePtr a = image_new(8, 8), b = image_new(8, 8), dot = image_new(8, 8);
  std::fill_n(image_pixels(*a), 64, 1);
  std::fill_n(image_pixels(*b), 64, 1);
  image_pixels(*dot)[0] = 1;
  ImagePtr holed = image_new(8, 8);
  std::fill_n(image_pixels(*holed), 64, 1);
  image_pixels(*holed)[7 * 8 + 7] = 0;
  EXPECT_EQ(sprites_overlap(0, 0, a.get(), 8, 0, b.get()), 0);  // touching
  EXPECT_EQ(sprites_overlap(0, 0, a.get(), 7, 7, b.get()), 1);
  // The single shared pixel is the hole of one picture and the dot of the other, so the boxes meet
  // but no ink does.
  EXPECT_EQ(sprites_overlap(0, 0, holed.get(), 7, 7, dot.get()), 0);
  EXPECT_EQ(sprites_overlap(-100, -100, a.get(), -93, -93, b.get()), 1);
  EXPECT_EQ(sprites_overlap(0, 0, nullptr, 0, 0, b.get()), 0);
}

TEST_F(DrawTest, ShortImagesDrawOnlyWhatTheirBlockHolds) {
  ImagePtr img = pattern(16, 16);
  // The header still says 16 x 16, so the draws have to go by the bytes present. The 3 pixels of
  // the sixth row are not drawn.
  img->resize(kImageHeaderBytes + 16 * 5 + 3);  // 5 whole rows and a bit
  draw_sprite(0, 0, img.get());
  draw_image(100, 0, img.get());
  // The five rows hold the values 1 to 80, neither transparent nor equal to the background, so
  // each drawn pixel counts.
  EXPECT_EQ(changed(), 2 * 16 * 5);
  Image tiny = {0x10, 0x00};  // not even a header
  draw_sprite(0, 50, &tiny);
  draw_image(0, 50, nullptr);
  EXPECT_EQ(changed(), 2 * 16 * 5);
}

TEST(Capture, FullScreenEqualsTheScreenAndOffScreenReadsZero) {
  vpc::Machine machine;
  vpc::ProgramRun run(machine);
  Page* screen = screen_page();
  // Multiplying by 13 makes neighbours differ and starts each row 64 higher than the one above, so
  // a capture shifted by a pixel or a row would not match.
  for (int i = 0; i < kPageBytes; ++i) screen->pixels[i] = static_cast<std::uint8_t>(i * 13);
  const ImagePtr all = capture_screen_rect(0, 0, 319, 199);
  ASSERT_EQ(all->size(), kImageHeaderBytes + kPageBytes);
  EXPECT_EQ(image_width(*all), 320);
  EXPECT_EQ(image_height(*all), 200);
  EXPECT_TRUE(std::equal(screen->pixels, screen->pixels + kPageBytes, image_pixels(*all)));
  const ImagePtr edge = capture_screen_rect(310, 190, 325, 205);  // the pointer's reach
  EXPECT_EQ(image_pixels(*edge)[0], screen->pixels[190 * 320 + 310]);
  // This is screen position (325, 205). Of the 16 x 16 capture, the first 10 columns and 10 rows
  // lie on the screen.
  EXPECT_EQ(image_pixels(*edge)[15 * 16 + 15], 0);
}

}  // namespace
