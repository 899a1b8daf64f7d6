/*
 * Plays the scenes that lead up to the title: a rolling prologue, a sprite crossing a scrolling
 * picture, and a short animation. Each starts its song, blackens the palette while its pictures
 * load, then runs timed frames until they are done or a key is waiting. Clean pictures stay in
 * pages[2], and most drawing happens on pages[1] before it is shown.
 */
#include "flow/intro/scenes.h"

#include "engine/input/keyboard.h"
#include "engine/sound/music.h"
#include "engine/sound/timer.h"
#include "engine/sprite/scroll.h"
#include "engine/text/text.h"
#include "engine/video/blit.h"
#include "engine/video/pages.h"
#include "flow/common/fades.h"
#include "flow/common/scene.h"
#include "flow/intro/prologue_text.h"

void draw_prologue_frame(int top) {
  const PrologueTable& lines = prologue_table();
  page_fill(pages[3], 0);
  draw_target = pages[3];
  for (int i = 0; i < 32; ++i) {
    const int y = top + 16 * i;
    if (y >= 170) break;
    if (y >= 14) text_draw_shaded(kPrologueX, static_cast<std::int16_t>(y), lines[i].data(), 136);
  }
  draw_target = pages[1];
  // The flat text onto a trapezoid narrowing toward the top.
  for (int n = 169; n >= 30; --n) {
    // Row 169 gives e = 0 and spans columns 30 to 289; row 30 gives e = 92 and spans 122 to 197.
    // The same 210 source columns are thus stretched at the bottom and squeezed at the top.
    const int e = ((169 - n) * 2) / 3;
    blit_span_scaled(pages[3]->pixels + n * kScreenWidth, kPrologueX, kPrologueShownLast,
                     pages[1]->pixels + n * kScreenWidth, e + 30, 289 - e);
  }
}

void scene_opening() {
  play_song("QZ.MUS", 10);
  black_palette();
  load_picture_into("OPEN1.PCX", pages[2]);
  page_copy(pages[1], pages[2]);
  present();
  fade_in();
  frame_period = 21;
  tick_count = 0;
  // At 170 the first line is still below the drawn area; at -496 the last, 31 * 16 further down,
  // is at y = 0 and no longer drawn.
  for (int top = 170; top >= -496; --top) {
    draw_prologue_frame(top);
    present();
    // Puts the clean picture back, since the next frame draws its text over whatever pages[1]
    // holds.
    page_copy(pages[1], pages[2]);
    wait_frame();
    if (bios_key_peek()) break;
  }
  fade_out();
  stop_song();
}

void scene_space() {
  play_song("QZ.MUS", 11);
  black_palette();
  load_picture_into("SPACE.PCX", pages[2]);
  page_copy(pages[3], pages[2]);
  page_copy(pages[1], pages[2]);
  present();
  show_master_palette();
  frame_period = 21;
  tick_count = 0;
  int x = 320;
  // Starts just above the screen by the sprite's own height, or at 0 if the sprite is missing.
  int y = demo_sprite[1] ? -image_height(*demo_sprite[1]) : 0;
  for (int i = 0; i < 40; ++i) {
    scroll_vertical(static_cast<std::int16_t>(i));
    draw_sprite_if(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), demo_sprite[1]);
    present();
    x -= 8;
    y += 5;
    wait_frame();
    if (bios_key_peek()) break;
  }
  fade_out();
}

void scene_demo02() {
  play_song("QZ.MUS", 12);
  black_palette();
  load_picture_into("DEMO02.PCX", pages[2]);
  load_picture_into("DEMO03.PCX", pages[3]);
  page_copy(pages[1], pages[2]);
  present();
  show_master_palette();
  frame_period = 16;
  tick_count = 0;
  auto frame = [](int sprite, int x, int y) {
    page_copy(pages[1], pages[2]);
    draw_sprite_if(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), demo_sprite[sprite]);
    present();
    wait_frame();
    return bios_key_peek() != 0;
  };
  bool key = false;
  for (int i = 0; i < 8 && !key; ++i) key = frame(3, 80, 119);
  // Twelve frames: y from 119 to 99 uses sprite 3, and y from 95 to 75 uses sprite 2, moved 20
  // pixels right.
  for (int y = 119; y >= 75 && !key; y -= 4) key = y > 95 ? frame(3, 80, y) : frame(2, 100, y);
  if (!key) {
    // Draws the sprites into both pictures once, so the loop below just alternates two finished
    // pages. pages[2] is no longer a clean background after this, so frame() can't be used again.
    draw_target = pages[2];
    draw_sprite_if(45, 100, demo_sprite[4]);
    draw_sprite_if(100, 74, demo_sprite[2]);
    draw_target = pages[3];
    draw_sprite_if(45, 101, demo_sprite[5]);
    draw_sprite_if(100, 75, demo_sprite[2]);
    draw_target = pages[1];
    for (int k = 0; k < 60; ++k) {
      page_copy(pages[0], k % 2 == 0 ? pages[2] : pages[3]);
      wait_frame();
      if (bios_key_peek()) break;
    }
  }
  fade_out();
  stop_song();
}
