/*
 * Runs the ending from start-up checks to shutdown, filling master_palette before the scenes
 * because the closing picture fades in to it.
 */
#include "flow/ending/ending_main.h"

#include "engine/video/palette.h"
#include "flow/common/scene.h"
#include "flow/common/startup.h"
#include "flow/ending/ending_scenes.h"

int ending_main(int argc, char**) {
  program_load();
  if (!launch_guard_passes(argc)) return 0;
  ending_program = true;
  if (!required_files_present()) return 1;
  startup();
  load_ending_sprites();
  stars_init();
  get_palette(master_palette);
  ending_crawl();
  final_picture();
  shutdown();
  return 0;
}
