#include "flow/common/scene.h"

#include "engine/input/keyboard.h"
#include "engine/sound/timer.h"
#include "engine/video/clip.h"
#include "engine/video/pages.h"
#include "engine/video/primitives.h"
#include "flow/common/fades.h"
#include "platform/pc.h"

std::uint16_t frame_period = 21;
Palette master_palette{};

void wait_frame() {
  while (static_cast<std::int32_t>(frame_period) > static_cast<std::int32_t>(tick_count)) cpu_idle();
  tick_count = 0;
}

void show_test_card(int frames) {
  // A striped ball, drawn once, then moved across the edges of the screen.
  ImagePtr ball = image_new(24, 24);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const int dx = x - 12, dy = y - 12;
      if (dx * dx + dy * dy < 140) image_pixels(*ball)[y * 24 + x] = static_cast<std::uint8_t>(32 + ((x + y) / 3) % 24);
    }
  }
  // The background: swatches of every colour, a bevelled frame, panels.
  draw_target = pages[2];
  draw_bevel_box(16, 24, 303, 119, 16, 0);
  for (int i = 0; i < 256; ++i) {
    const int x = 32 + (i % 32) * 8, y = 40 + (i / 32) * 8;
    fill_rect(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + 6),
              static_cast<std::int16_t>(y + 6), static_cast<std::uint8_t>(i));
  }
  for (int i = 0; i < 4; ++i) {
    draw_panel(static_cast<std::int16_t>(24 + i * 72), 132, static_cast<std::int16_t>(84 + i * 72), 180,
               static_cast<std::uint8_t>(40 + 48 * i));
  }
  draw_frame(0, 0, 319, 199, 15);
  draw_target = pages[1];

  black_palette();
  page_copy(pages[1], pages[2]);
  present();
  fade_in();
  frame_period = 21;
  tick_count = 0;
  for (int i = 0; i < frames; ++i) {
    page_copy(pages[1], pages[2]);
    draw_sprite(static_cast<std::int16_t>(-24 + (i * 9) % 368), static_cast<std::int16_t>(150 + (i % 20) * 3 - 30),
                ball.get());
    draw_sprite_mirrored(static_cast<std::int16_t>(320 - (i * 7) % 344), -8, ball.get());
    xor_frame(static_cast<std::int16_t>(24 + (i % 4) * 72), 132, static_cast<std::int16_t>(84 + (i % 4) * 72), 180, 0x0F);
    present();
    wait_frame();
    if (bios_key_peek()) break;
  }
  fade_out();
}
