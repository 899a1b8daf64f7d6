// The mouse module on the machine's driver: none, or one the test moves.
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/video/pages.h"
#include "host/input/key_script.h"
#include "tests/support.h"

namespace {

// Every test starts with the visible page filled with 0x44 and drawn to directly, so any other
// value on it was put there by the pointer, and a full count of 0x44 proves that the pointer was
// taken away completely.
class MouseTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    saved_target = draw_target;
    draw_target = screen_page();
    std::fill_n(screen_page()->pixels, kPageBytes, 0x44);
    // The saved background is a global that outlives a test; one left by an earlier test must not
    // be put back here.
    pointer_saved.reset();
  }
  void TearDown() override {
    draw_target = saved_target;
    MachineTest::TearDown();
  }
  // The driver has to be present before mouse_init runs, since its reset decides whether the
  // module calls the driver at all.
  void with_driver() {
    m().mouse.installed = true;
    mouse_init();
  }
  // Schedules script entries relative to now.
  std::unique_ptr<vpc::KeyScript> later(std::vector<vpc::ScriptEvent> events) {
    for (auto& e : events) e.at += m().now();
    auto s = std::make_unique<vpc::KeyScript>(m(), std::move(events));
    // The machine gets a bare pointer, so the caller must hold the returned script and pass it to
    // remove_timed before it is destroyed.
    m().add_timed(s.get());
    return s;
  }
  // b is the whole button state, not a change: 1 holds the left button, 2 the right, and 0 lets go
  // of both.
  vpc::ScriptEvent mouse_at(vpc::Time t, int x, int y, std::uint16_t b) {
    vpc::ScriptEvent e;
    e.at = t, e.kind = vpc::ScriptEvent::Kind::mouse, e.mouse_x = x, e.mouse_y = y, e.mouse_buttons = b;
    return e;
  }
  std::uint8_t px(int x, int y) const { return screen_page()->pixels[y * 320 + x]; }
  Page* saved_target = nullptr;
};

TEST_F(MouseTest, WithoutADriverNothingIsCalledAndOnlyAKeyEndsTheWait) {
  EXPECT_EQ(mouse_init(), 0);
  EXPECT_EQ(m().mouse.calls, 1u);  // the reset that found nothing
  mouse_poll();
  mouse_move_to(10, 10);
  mouse_show_cursor();
  pointer_draw();
  pointer_update();
  pointer_set_image(&hand_pointer, 3, 0);
  EXPECT_EQ(m().mouse.calls, 1u);
  EXPECT_EQ(pointer_drawn, 0);
  EXPECT_EQ(pointer_image, &hand_pointer);  // stored all the same
  EXPECT_EQ(px(10, 10), 0x44);
  keyboard_install();
  const vpc::Time t0 = m().now();
  auto keys = later(vpc::parse_key_script("0.05 press a; 0.06 release a")->events);
  wait_press_or_key();
  EXPECT_GE(m().now(), t0 + 50 * vpc::kMillisecond);
  m().remove_timed(keys.get());
  keyboard_remove();
}

TEST_F(MouseTest, PositionsAreHalvedAndDoubledAndButtonsKeepTheirBits) {
  with_driver();
  EXPECT_EQ(mouse_present, 0xFFFF);
  // The driver counts 640 steps across 320 pixels but one per row, so 639 reads back as 319 while
  // 150 stays 150.
  m().mouse.host_move(639, 150);
  m().mouse.host_buttons(2);
  mouse_poll();
  EXPECT_EQ(mouse_x, 319);
  EXPECT_EQ(mouse_y, 150);
  EXPECT_EQ(mouse_right, 2);
  EXPECT_EQ(mouse_left, 0);
  mouse_move_to(100, 50);
  EXPECT_EQ(m().mouse.x(), 200);
  EXPECT_EQ(m().mouse.y(), 50);
  EXPECT_EQ(mouse_prev_x, 319);
  // The limits are in pixels and inclusive: the host's 639, 199 is held at 160, 100.
  mouse_set_range(160, 100);
  m().mouse.host_move(639, 199);
  mouse_poll();
  EXPECT_EQ(mouse_x, 160);
  EXPECT_EQ(mouse_y, 100);
}

TEST_F(MouseTest, PointerSavesUnderItselfAndFollowsTheMouse) {
  with_driver();
  mouse_move_to(50, 50);
  pointer_set_image(&arrow_pointer, 0, 0);  // the current one: nothing
  EXPECT_EQ(pointer_drawn, 0);
  pointer_draw();
  EXPECT_EQ(pointer_drawn, 1);
  EXPECT_EQ(px(50, 50), 31);
  EXPECT_EQ(px(51, 51), 15);
  EXPECT_EQ(px(60, 50), 0x44);  // transparent there
  const std::uint64_t calls = m().mouse.calls;
  pointer_update();  // unmoved: polls, draws nothing
  EXPECT_EQ(m().mouse.calls, calls + 1);
  m().mouse.host_move(2 * 80, 60);
  pointer_update();
  EXPECT_EQ(px(50, 50), 0x44);  // restored
  EXPECT_EQ(px(80, 60), 31);
  // A pointer on screen is redrawn at once with the new image. With the hot spot at 3, 0 the image
  // starts at x 77, which puts its column 3 on pixel 80.
  pointer_set_image(&hand_pointer, 3, 0);
  EXPECT_EQ(pointer_drawn, 1);
  EXPECT_EQ(px(80, 60), 15);  // the hand's tip at the hot spot
  pointer_erase();
  EXPECT_EQ(std::count(screen_page()->pixels, screen_page()->pixels + kPageBytes, 0x44), kPageBytes);
}

TEST_F(MouseTest, PointerAtTheCornerDrawsAndRestoresOnlyWhatIsOnScreen) {
  with_driver();
  m().mouse.host_move(639, 199);
  mouse_poll();
  pointer_draw();
  EXPECT_EQ(px(319, 199), 31);
  // The saved block keeps the full 16 columns although only column 319 is on the screen.
  EXPECT_EQ(image_width(*pointer_saved), 16);
  pointer_erase();
  EXPECT_EQ(px(319, 199), 0x44);
  EXPECT_EQ(std::count(screen_page()->pixels, screen_page()->pixels + kPageBytes, 0x44), kPageBytes);
}

TEST_F(MouseTest, WaitsEndOnButtonEdgesNotOnHeldButtons) {
  with_driver();
  keyboard_install();
  m().mouse.host_buttons(1);  // held from before
  const vpc::Time t0 = m().now();
  {
    // The left button's release at 30 ms must not end the wait either; only the press at 60 ms
    // may.
    auto s = later({mouse_at(30 * vpc::kMillisecond, 10, 10, 0), mouse_at(60 * vpc::kMillisecond, 10, 10, 2)});
    wait_press_or_key();  // the held left does not count; the new right does
    EXPECT_GE(m().now(), t0 + 60 * vpc::kMillisecond);
    m().remove_timed(s.get());
  }
  {
    const vpc::Time t1 = m().now();
    // The right button is still down from the block above, and this wait needs that: its release
    // at 40 ms is the edge that ends it.
    auto s = later({mouse_at(40 * vpc::kMillisecond, 10, 10, 0)});
    wait_release_or_key();
    EXPECT_GE(m().now(), t1 + 40 * vpc::kMillisecond);
    m().remove_timed(s.get());
  }
  keyboard_remove();
}

TEST_F(MouseTest, CursorShapeGoesToTheDriver) {
  with_driver();
  ScopedWorkDir dir;
  std::string mask(64, '\0');
  for (int i = 0; i < 16; ++i) mask[2 * i] = mask[2 * i + 1] = '\xFF';  // screen mask: keep everything
  mask[32] = '\x00';
  // Each row is a 16-bit word, low byte first, so 00 80 is 0x8000, whose top bit is the leftmost
  // pixel.
  mask[33] = '\x80';  // cursor mask, row 0: the leftmost pixel
  dir.write("CURSOR.SHP", mask);
  dir.write("SHORT.SHP", mask.substr(0, 10));
  mouse_load_cursor_shape("SHORT.SHP", 0, 0);  // nothing
  mouse_load_cursor_shape("CURSOR.SHP", 0, 0);
  mouse_show_cursor();
  // Driver x 20 is pixel 10, where the single set bit turns black into white.
  m().mouse.host_move(20, 10);
  std::vector<std::uint32_t> frame(64000, 0xFF000000u);
  m().mouse.draw_cursor(frame.data());
  EXPECT_EQ(frame[10 * 320 + 10], 0xFFFFFFFFu);
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0xFFFFFFFFu), 1);
}

}  // namespace
