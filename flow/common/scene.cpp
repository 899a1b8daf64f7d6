#include "flow/common/scene.h"

#include "engine/input/keyboard.h"
#include "engine/sound/timer.h"
#include "engine/video/pages.h"
#include "platform/pc.h"

std::uint16_t frame_period = 21;
Palette master_palette{};

void wait_frame() {
  while (static_cast<std::int32_t>(frame_period) > static_cast<std::int32_t>(tick_count)) cpu_idle();
  tick_count = 0;
}

void show_palette_card(int frames) {
  frame_period = 21;
  tick_count = 0;
  for (int i = 0; i < frames; ++i) {
    // Sixteen by sixteen swatches, sliding one column a frame.
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        draw_target->pixels[y * kScreenWidth + x] =
            static_cast<std::uint8_t>((y * 16 / kScreenHeight) * 16 + ((x * 16 / kScreenWidth) + i) % 16);
      }
    }
    present();
    wait_frame();
    if (bios_key_peek()) break;
  }
}
