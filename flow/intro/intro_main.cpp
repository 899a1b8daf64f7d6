#include "flow/intro/intro_main.h"

#include "engine/input/keyboard.h"
#include "engine/video/palette.h"
#include "flow/common/scene.h"
#include "flow/common/startup.h"

int intro_main(int argc, char**) {
  if (!launch_guard_passes(argc)) return 0;
  program_name = "intro";
  if (!required_files_present()) return 1;
  startup();
  get_palette(master_palette);

  show_test_card(40);
  if (key_hit[kScanEsc]) {
    esc_exit();
    return 0;
  }
  shutdown();
  return 0;
}
