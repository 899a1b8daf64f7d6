/*
 * Scrolls the ending's text over moving stars, then fades in a closing picture and takes it toward
 * white. load_ending_sprites and stars_init have to run before ending_crawl, which draws from the
 * images and stars they fill. The crawl builds its frames on pages[1] and leaves draw_target
 * there, which is where final_picture's text then goes.
 */
#include "flow/ending/ending_scenes.h"

#include <cstring>

#include "engine/input/keyboard.h"
#include "engine/resource/pack.h"
#include "engine/sound/music.h"
#include "engine/sound/timer.h"
#include "engine/text/text.h"
#include "engine/video/blit.h"
#include "engine/video/clip.h"
#include "engine/video/pages.h"
#include "flow/common/fades.h"
#include "flow/common/file_notes.h"
#include "flow/common/random.h"
#include "flow/common/scene.h"
#include "flow/ending/ending_text.h"

ImagePtr crawl_image[2];
ImagePtr ending_sprite[8];
std::array<Star, 100> stars;

namespace {

constexpr std::uint16_t kOutlined = 0x8080;  // solid, outlined in colour 128

// With draws from 0 to 32767 the result runs from 0 to n inclusive: 32767 gives n itself, and
// 16383 with n = 318 gives 158.
int scaled_rand(int n) { return static_cast<int>(std::int32_t{qz_rand()} * n / 32767); }

// Where text goes when it is drawn into a crawl image: its pixel area, as
// a page (the block holds 65536 bytes, more than a page after the header).
Page* pixel_area(const ImagePtr& img) { return reinterpret_cast<Page*>(image_pixels(*img)); }

}  // namespace

void load_ending_sprites() {
  for (ImagePtr& img : crawl_image) {
    // The four bytes set below are width and height, low byte first: 320 becomes 0x40, 1.
    img = std::make_unique<Image>(65536);
    (*img)[0] = 320 & 0xFF;
    (*img)[1] = 320 >> 8;
    (*img)[2] = 200;
    (*img)[3] = 0;
  }
  for (int i = 0; i < 8; ++i) {
    ending_sprite[i] = pack_load_entry("DEMO.IMG", static_cast<std::int16_t>(i));
    if (!ending_sprite[i]) note_unusable_file("DEMO.IMG");
  }
}

void stars_init() {
  for (Star& s : stars) {
    s.x = static_cast<std::int16_t>(scaled_rand(318) + 1);
    s.y = static_cast<std::int16_t>(scaled_rand(198) + 1);
    s.speed = static_cast<std::int16_t>(scaled_rand(12) + 4);
    s.colour = static_cast<std::uint8_t>(scaled_rand(15) + 16);
  }
}

// Moves the stars up and left and plots them on draw_target. Speed 4 means 5 pixels left and 3 up;
// x = -1 wraps to 319, and y = 49 wraps to 149, which keeps risen stars in rows 50 to 149.
void stars_step() {
  for (Star& s : stars) {
    s.x = static_cast<std::int16_t>(s.x - (s.speed + 1));
    if (s.x < 0) s.x = static_cast<std::int16_t>(s.x + 320);
    s.y = static_cast<std::int16_t>(s.y - (s.speed / 2 + 1));
    if (s.y < 50) s.y = static_cast<std::int16_t>(s.y + 100);
    if (s.x >= 0 && s.x < kScreenWidth && s.y >= 0 && s.y < kScreenHeight) {
      draw_target->pixels[s.y * kScreenWidth + s.x] = s.colour;
    }
  }
}

void ending_crawl() {
  int fade = 100;
  const std::array<EndingLine, 48> lines = crawl_table();
  play_song("QZ.MUS", 14);
  black_palette();
  page_fill(draw_target, 0);
  stars_step();
  fade_in();
  frame_period = 21;
  tick_count = 0;
  page_fill(pixel_area(crawl_image[0]), 0);
  for (int b = 0; b < 5 && fade > 0; ++b) {
    // The two images take turns: pass b scrolls image b % 2 out while the other, holding the next
    // 12 lines, follows 192 rows (12 * 16) below. Pass 0 starts from a blank image, and pass 4 has
    // no lines left, so its blank image pushes the last block out.
    draw_target = pixel_area(crawl_image[(b + 1) % 2]);
    page_fill(draw_target, 0);
    for (int j = 0; j < 12; ++j) {
      if (12 * b + j < 48) text_draw(0, static_cast<std::int16_t>(16 * j), lines[12 * b + j].data(), 15, kOutlined);
    }
    draw_target = pages[1];
    for (int s = 192; s >= 1; --s) {
      fill_words(pages[1]->pixels + 50 * kScreenWidth, 0, 16000);
      stars_step();
      const int k = ((s / 4) % 2) + 6;
      const int x = scaled_rand(4) + 108;
      const int y = scaled_rand(4) + 88;
      draw_sprite_if(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), ending_sprite[k]);
      draw_sprite(0, static_cast<std::int16_t>(s - 192), crawl_image[b % 2].get());
      draw_sprite(0, static_cast<std::int16_t>(s), crawl_image[(b + 1) % 2].get());
      blit_copy(pages[1]->pixels, 0, 50, 319, 149, kScreenWidth, pages[0]->pixels, 0, 50, kScreenWidth);
      if (key_hit[kScanEsc]) {
        --fade;
        fade_step_to_colour(0, 0, 0);
      }
      // Leaves this pass at once; the outer loop's test of fade then stops the remaining passes.
      if (fade == 0) break;
      wait_frame();
    }
  }
  // Spends the fade steps ESC has not used: 100 after an untouched crawl, none if ESC ended it.
  while (fade > 0) {
    --fade;
    fade_step_to_colour(0, 0, 0);
    wait_frame();
  }
  black_palette();
  stop_song();
}

void final_picture() {
  const std::array<EndingLine, 12> lines = closing_table();
  black_palette();
  load_picture_into("SPACE02.PCX", pages[1]);
  for (int j = 0; j < 12; ++j) text_draw(0, static_cast<std::int16_t>(16 * j), lines[j].data(), 14, kOutlined);
  present();
  frame_period = 21;
  tick_count = 0;
  for (int i = 0; i < 64; ++i) {
    fade_step_to_palette(master_palette);
    wait_frame();
  }
  bios_key_wait();
  // Forgets an ESC already marked, which would otherwise end the loop below before its first step.
  key_hit[kScanEsc] = 0;
  while (!key_hit[kScanEsc]) {
    fade_step_to_colour(63, 63, 63);
    wait_frame();
  }
}
