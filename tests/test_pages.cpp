// Mode set, pages and the refresh-toggle delay.
#include <algorithm>

#include "engine/video/pages.h"
#include "pc/pc.h"
#include "tests/support.h"

using PagesTest = MachineTest;

// Time is read from the machine's clock, not the host's, so a busy host cannot upset the result.
// The difference is divided by 1000 to compare it in microseconds.
TEST_F(PagesTest, SpinDelayCountsFullPeriodsOfTheRefreshToggle) {
  struct Case {
    std::uint16_t ms;
    double expect_us;
  };
  // 1 ms: 32 periods; 10 ms: 327; 1000 ms: 32768, each 1/32768 s.
  for (const Case c : {Case{0, 0}, Case{1, 32 * 30.5176}, Case{10, 327 * 30.5176}, Case{1000, 1e6}}) {
    const vpc::Time t0 = m().now();
    spin_delay(c.ms);
    EXPECT_NEAR(static_cast<double>(m().now() - t0) / 1000.0, c.expect_us, 32) << c.ms << " ms";
  }
}

TEST_F(PagesTest, ModeSetAndPagesStartCleared) {
  // Dirties the whole window first, so the zero check on pages[0], which is the screen, proves
  // that something cleared it.
  std::fill_n(vga_window(), 65536, 0x55);
  set_video_mode(0x13);
  EXPECT_EQ(m().vga.mode, vpc::VideoMode::graphics);
  EXPECT_EQ(m().vga.dac, vpc::default_vga_palette());
  EXPECT_EQ(m().vga.dac[15 * 3], 63);  // white
  pages_init();
  EXPECT_EQ(pages[0], screen_page());
  // Drawing starts on pages[1], behind the visible page, and reaches the screen through present().
  EXPECT_EQ(draw_target, pages[1]);
  for (Page* p : pages) EXPECT_TRUE(std::all_of(p->pixels, p->pixels + kPageBytes, [](auto v) { return v == 0; }));
  pages_free();
  set_video_mode(0x03);
  EXPECT_EQ(m().vga.mode, vpc::VideoMode::text);
}

TEST_F(PagesTest, FillsTouchExactlyTheirBytes) {
  auto page = std::make_unique<Page>();
  page_fill(page.get(), 9);
  // Both corners belong to the rectangle, so equal corners fill one pixel, at 7 * 320 + 5 = 2245.
  // The full page is therefore 0..319 by 0..199.
  page_fill_rect(page.get(), 5, 7, 5, 7, 1);
  EXPECT_EQ(std::count(page->pixels, page->pixels + kPageBytes, 1), 1);
  EXPECT_EQ(page->pixels[7 * 320 + 5], 1);

  auto whole = std::make_unique<Page>();
  page_fill(whole.get(), 3);
  page_fill_rect(page.get(), 0, 0, 319, 199, 3);
  EXPECT_TRUE(std::equal(page->pixels, page->pixels + kPageBytes, whole->pixels));

  page_fill(page.get(), 7);
  // The count is in words: 16000 of them are 32000 bytes, or 100 rows. Starting at byte 16000,
  // which is row 50, they clear rows 50 to 149; the first and last pixel of each row show both
  // edges.
  fill_words(page->pixels + 16000, 0, 16000);
  for (int y = 0; y < 200; ++y) {
    const bool cleared = y >= 50 && y < 150;
    EXPECT_EQ(page->pixels[y * 320], cleared ? 0 : 7) << y;
    EXPECT_EQ(page->pixels[y * 320 + 319], cleared ? 0 : 7) << y;
  }
}

TEST_F(PagesTest, UnbufferedPagesDrawStraightOntoTheScreen) {
  set_video_mode(0x13);
  pages_init_unbuffered();
  page_fill_rect(draw_target, 10, 10, 20, 20, 4);
  // The draw target is already the screen, so present() must leave the picture as it stands.
  present();
  EXPECT_EQ(vga_window()[15 * 320 + 15], 4);
  EXPECT_EQ(vga_window()[0], 0);
  pages_free();  // frees nothing: every slot is the screen
}
