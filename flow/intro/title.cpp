/*
 * Slides a sprite across an empty page and turns the way that ends into a TitleEnd for the caller.
 * A key other than ESC leads through shutdown to start_program and the game.
 */
#include "flow/intro/title.h"

#include <string>
#include <vector>

#include "engine/input/keyboard.h"
#include "engine/sound/music.h"
#include "engine/sound/timer.h"
#include "engine/video/clip.h"
#include "engine/video/pages.h"
#include "flow/common/fades.h"
#include "flow/common/scene.h"
#include "flow/common/startup.h"
#include "pc/dos/dos.h"

void start_program(const char* name) {
  std::vector<std::string> args = {name};
  for (const char* a : kLaunchArguments) args.emplace_back(a);
  vpc::dos_exec_overlay(name, args);
}

TitleEnd title_screen() {
  play_song("QZ.MUS", 13);
  page_fill(pages[0], 0);
  page_fill(pages[1], 0);
  show_master_palette();
  last_key = 0;
  bios_key_flush();  // a keystroke left from the scenes does not start the game
  frame_period = 21;
  tick_count = 0;
  for (int i = 0; i < 160; ++i) {
    page_fill(pages[1], 0);
    // x runs from 320 down to -316 over the 160 frames.
    draw_sprite_if(static_cast<std::int16_t>(320 - 4 * i), 100, demo_sprite[0]);
    present();
    wait_frame();
    if (bios_key_peek()) {
      if (key_hit[kScanEsc]) return TitleEnd::esc;
      stop_song();
      // Comes before the file check, so no_game and game_failed both return with shutdown done.
      shutdown();
      if (!file_exists("QZ.GAM")) return TitleEnd::no_game;
      start_program("QZ.GAM");
      return TitleEnd::game_failed;
    }
  }
  stop_song();
  return TitleEnd::ran_out;
}
