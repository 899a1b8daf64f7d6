/*
 * Plays the three scenes in order and then the title screen, and goes on to the demo program
 * unless ESC or a game that failed to start ends the run first.
 */
#include "flow/intro/intro_main.h"

#include "engine/input/keyboard.h"
#include "engine/video/palette.h"
#include "flow/common/scene.h"
#include "flow/common/startup.h"
#include "flow/intro/scenes.h"
#include "flow/intro/title.h"

int intro_main(int argc, char**) {
  program_load();
  if (!launch_guard_passes(argc)) return 0;
  if (!required_files_present()) return 1;
  startup();
  load_scene_sprites();
  get_palette(master_palette);

  for (void (*scene)() : {scene_opening, scene_space, scene_demo02}) {
    scene();
    if (key_hit[kScanEsc]) {
      esc_exit();
      return 0;
    }
  }
  const TitleEnd end = title_screen();
  if (end == TitleEnd::esc || key_hit[kScanEsc]) {
    esc_exit();
    return 0;
  }
  // A game that would not start leaves nothing to run on: the program ends.
  if (end == TitleEnd::game_failed) return 0;
  // After no_game the title screen has already shut down, so a second shutdown() is avoided here.
  if (end == TitleEnd::ran_out) shutdown();
  if (file_exists("QZ.DEM")) start_program("QZ.DEM");
  return 0;
}
