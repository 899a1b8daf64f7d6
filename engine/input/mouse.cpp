/*
 * Polls the DOS mouse driver into global position and button state, and keeps a software pointer
 * on the screen from it. Each poll moves the current values to the previous ones, and the movement
 * and button tests compare the two. Drawing saves the pixels beneath and erasing puts them back,
 * so both must see the same position and hot spot. mouse_init comes first: until it finds a
 * driver, polling and drawing do nothing.
 */
#include "engine/input/mouse.h"

#include <array>

#include "engine/input/keyboard.h"
#include "engine/video/clip.h"
#include "pc/devices/mouse_driver.h"
#include "pc/dos/dos.h"
#include "pc/pc.h"

std::uint16_t mouse_present = 0;
std::int16_t mouse_x = 0, mouse_y = 0;
std::int16_t mouse_prev_x = 0, mouse_prev_y = 0;
std::uint16_t mouse_buttons = 0;
std::uint16_t mouse_left = 0, mouse_right = 0;
std::uint16_t mouse_prev_left = 0, mouse_prev_right = 0;
const Image* pointer_image = nullptr;
std::int16_t pointer_hot_x = 0, pointer_hot_y = 0;
ImagePtr pointer_saved;
std::uint16_t pointer_drawn = 0;

namespace {

using Shape = std::array<const char*, 16>;

// . transparent, x colour 15, o colour 31.
constexpr Shape kArrow = {
    "oo..............", "oxo.............", "oxxo............", "oxxxo...........",
    "oxxxxo..........", "oxxxxxo.........", "oxxxxxxo........", "oxxxxxxxo.......",
    "oxxxxxxxxo......", "oxxxxxooooo.....", "oxxoxxo.........", "oxo.oxxo........",
    "oo..oxxo........", "o....oxxo.......", ".....oxxo.......", "......ooo......."};
constexpr Shape kHand = {
    "...x............", "..xox...........", "..xox...........", "..xox...........",
    "..xox...........", "..xoxxxxx.......", "..xoxoxoxx......", ".xxoxoxoxox.....",
    "xoxoxoxoxox.....", "xoxooooooox.....", "xoxooooooox.....", "xooooooooox.....",
    ".xxooooooox.....", "..xxxxxxxx......", ".xoooooooox.....", "..xxxxxxxx......"};
constexpr Shape kSmallArrow = {
    "oo..............", "oxo.............", "oxxo............", "oxxxo...........",
    "oxxxxo..........", "oxxxxxo.........", "oooxxo..........", "...oxxo.........",
    "....oo..........", "................", "................", "................",
    "................", "................", "................", "................"};

Image make_shape(const Shape& rows) {
  Image img = *image_new(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const char c = rows[y][x];
      image_pixels(img)[y * 16 + x] = c == 'x' ? 15 : c == 'o' ? 31 : 0;
    }
  }
  return img;
}

const Image kArrowImage = make_shape(kArrow);
const Image kHandImage = make_shape(kHand);
const Image kSmallArrowImage = make_shape(kSmallArrow);

// AX picks the driver function; the driver answers in the same registers, which come back as the
// result.
vpc::MouseRegs driver(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  vpc::MouseRegs r;
  r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
  mouse_interrupt(r);
  return r;
}

// The image's left edge, worked out afresh at each use: mouse_x 100 with hot spot 7 gives 93. A
// drawn pointer must be erased before the position or hot spot changes, or the saved pixels land
// elsewhere.
std::int16_t pointer_left() { return static_cast<std::int16_t>(mouse_x - pointer_hot_x); }
std::int16_t pointer_top() { return static_cast<std::int16_t>(mouse_y - pointer_hot_y); }

}  // namespace

const Image& arrow_pointer = kArrowImage;
const Image& hand_pointer = kHandImage;
const Image& small_arrow_pointer = kSmallArrowImage;

std::uint16_t mouse_init() {
  // Function 0 resets the driver and leaves AX zero when there is none.
  mouse_present = driver(0).ax;
  pointer_image = &arrow_pointer;
  pointer_hot_x = pointer_hot_y = 0;
  pointer_drawn = 0;
  return mouse_present;
}

// The driver counts hides against shows, so each hide needs its own show before its cursor is
// back.
void mouse_show_cursor() {
  if (mouse_present) driver(1);
}

void mouse_hide_cursor() {
  if (mouse_present) driver(2);
}

void mouse_poll() {
  if (!mouse_present) return;
  mouse_prev_x = mouse_x;
  mouse_prev_y = mouse_y;
  mouse_prev_left = mouse_left;
  mouse_prev_right = mouse_right;
  const vpc::MouseRegs r = driver(3);
  // The driver counts x across 640 units, so it is halved to 320 columns: 639 becomes 319.
  // mouse_move_to and mouse_set_range double x for the same reason.
  mouse_x = static_cast<std::int16_t>(r.cx >> 1);
  mouse_y = static_cast<std::int16_t>(r.dx);
  mouse_buttons = r.bx;
  mouse_left = r.bx & 1;
  // Holds 0 or 2, not 1: test it for nonzero.
  mouse_right = r.bx & 2;
}

void mouse_move_to(std::int16_t x, std::int16_t y) {
  if (!mouse_present) return;
  mouse_prev_x = mouse_x;
  mouse_prev_y = mouse_y;
  mouse_x = x;
  mouse_y = y;
  driver(4, 0, static_cast<std::uint16_t>(x * 2), static_cast<std::uint16_t>(y));
}

void mouse_set_range(std::int16_t max_x, std::int16_t max_y) {
  if (!mouse_present) return;
  // Functions 7 and 8 take the minimum in CX and the maximum in DX; the minimum is 0 for both
  // axes.
  driver(7, 0, 0, static_cast<std::uint16_t>(max_x * 2));
  driver(8, 0, 0, static_cast<std::uint16_t>(max_y));
}

void mouse_set_cursor_shape(const std::uint8_t* mask, std::int16_t hot_x, std::int16_t hot_y) {
  if (!mouse_present || !mask) return;
  vpc::MouseRegs r;
  // Function 9 reads 64 bytes at ES:DX: sixteen words of screen mask, then sixteen of cursor mask.
  r.ax = 9;
  r.bx = static_cast<std::uint16_t>(hot_x);
  r.cx = static_cast<std::uint16_t>(hot_y);
  r.es_dx = mask;
  mouse_interrupt(r);
}

void mouse_load_cursor_shape(const char* name, std::int16_t hot_x, std::int16_t hot_y) {
  vpc::DosFile f;
  std::uint8_t mask[64];
  if (!f.open(name) || f.read(mask, sizeof mask) != sizeof mask) return;
  f.close();
  mouse_set_cursor_shape(mask, hot_x, hot_y);
}

// Draws without saving what lies beneath and leaves pointer_drawn alone, so pointer_erase cannot
// undo it; the caller has to redraw the background.
void pointer_paint() {
  if (!mouse_present) return;
  mouse_poll();
  draw_sprite(pointer_left(), pointer_top(), pointer_image);
}

void pointer_draw() {
  if (!mouse_present || pointer_drawn || !pointer_image) return;
  const std::int16_t x0 = pointer_left(), y0 = pointer_top();
  // The corners are inclusive: 16 columns from x 100 end at 115.
  pointer_saved = capture_screen_rect(x0, y0, static_cast<std::int16_t>(x0 + image_width(*pointer_image) - 1),
                                      static_cast<std::int16_t>(y0 + image_height(*pointer_image) - 1));
  if (!pointer_saved) return;  // nothing saved: nothing drawn
  draw_sprite(x0, y0, pointer_image);
  pointer_drawn = 1;
}

void pointer_erase() {
  if (!mouse_present || !pointer_drawn) return;
  draw_image(pointer_left(), pointer_top(), pointer_saved.get());
  pointer_saved.reset();
  pointer_drawn = 0;
}

void pointer_set_image(const Image* image, std::int16_t hot_x, std::int16_t hot_y) {
  if (image == pointer_image && hot_x == pointer_hot_x && hot_y == pointer_hot_y) return;
  // Erased while the old hot spot still stands, since the erase position depends on it. The draw
  // below also shows a pointer that was not drawn before, and a null image leaves none.
  pointer_erase();
  pointer_image = image;
  pointer_hot_x = hot_x;
  pointer_hot_y = hot_y;
  pointer_draw();
}

void pointer_update() {
  if (!mouse_present) return;
  mouse_poll();
  if (mouse_x == mouse_prev_x && mouse_y == mouse_prev_y) return;
  const std::int16_t new_x = mouse_x, new_y = mouse_y;
  // The poll has already moved the position, so the old one is put back for the erase: a pointer
  // drawn at 100 and now at 104 is erased at 100, then drawn at 104.
  mouse_x = mouse_prev_x;
  mouse_y = mouse_prev_y;
  pointer_erase();
  mouse_x = new_x;
  mouse_y = new_y;
  pointer_draw();
}

void wait_press_or_key() {
  last_key = 0;
  // Two polls bring the previous and current buttons both up to date, so a button already held on
  // entry does not count as a press.
  mouse_poll();
  mouse_poll();
  for (;;) {
    if (last_key) return;
    if (!mouse_prev_left && mouse_left) return;
    if (!mouse_prev_right && mouse_right) return;
    cpu_idle();
    mouse_poll();
  }
}

void wait_release_or_key() {
  last_key = 0;
  // After two updates a button held on entry reads as held in both states, and letting it go ends
  // the wait. With no button held, a press must come first. A key going down ends it too.
  pointer_update();
  pointer_update();
  for (;;) {
    if (last_key) return;
    if (mouse_prev_left && !mouse_left) return;
    if (mouse_prev_right && !mouse_right) return;
    cpu_idle();
    pointer_update();
  }
}
