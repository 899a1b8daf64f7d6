/*
 * Brings a program's screen, input, clock and music up, and takes them down again once.
 * program_load resets the shared state first; startup then sets up the devices and reads the
 * optional sound settings, which shutdown consults again. The started and shut_down flags let
 * esc_exit and quit_program end in the same teardown, whichever comes first.
 */
#include "flow/common/startup.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "engine/input/keyboard.h"
#include "engine/sound/music.h"
#include "engine/sound/opl.h"
#include "engine/sound/speaker_effects.h"
#include "engine/sound/timer.h"
#include "engine/text/font.h"
#include "engine/video/pages.h"
#include "engine/video/palette.h"
#include "flow/common/random.h"
#include "flow/common/scene.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

SoundConfig sound_config;
bool ending_program = false;

namespace {

bool started = false;
bool shut_down = false;

// One "%d" of a 16-bit runtime: blanks, an optional sign, digits.
bool scan_int16(std::string_view text, std::size_t& pos, std::int16_t& out) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  std::size_t p = pos;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  // A sign without digits fails with pos still at the sign, though blanks before it stay skipped.
  if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) return false;
  std::uint16_t value = 0;
  while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
    // Wraps at 16 bits: "40000" ends up as -25536 and "65537" as 1.
    value = static_cast<std::uint16_t>(value * 10 + (text[p++] - '0'));
  }
  out = static_cast<std::int16_t>(negative ? -value : value);
  pos = p;
  return true;
}

bool file_long_enough(const char* name, std::int64_t bytes) {
  vpc::DosFile f;
  return f.open(name) && f.length() >= bytes;
}

}  // namespace

SoundConfig parse_sound_config(std::string_view text) {
  SoundConfig c;
  std::size_t pos = 0;
  for (std::int16_t* field : {&c.cfg_music, &c.cfg_volume, &c.cfg_fm}) {
    // Fields not reached keep their defaults: "1 80" gives music 1, volume 80 and FM 0.
    if (!scan_int16(text, pos, *field)) break;
  }
  return c;
}

void program_load() {
  sound_config = {};
  // A program that wants text mode back from shutdown has to set this after program_load.
  ending_program = false;
  started = shut_down = false;
  frame_period = kFramePeriod;
  qz_rand_reset();
  opl_load_state();
  music_load_state();
  timer_load_state();
  effects_load_state();
}

// argc counts the program's own name too, so one launch argument means argc is 2.
bool launch_guard_passes(int argc) { return argc - 1 == kLaunchArgumentCount; }

bool required_files_present() {
  struct Required {
    const char* name;
    std::int64_t bytes;
  };
  for (const Required& r : {Required{"QZ.FNT", kFontFileBytes}, Required{"QZ.PAL", 768}}) {
    // Stops at the first failure, so one line is written even when both files are missing.
    if (!file_long_enough(r.name, r.bytes)) {
      vpc::dos_write_stderr(std::string(r.name) + " is missing or shorter than " + std::to_string(r.bytes) + " bytes");
      return false;
    }
  }
  return true;
}

bool file_exists(const char* name) { return vpc::dos_find_first(name); }

void startup() {
  // Set before any device is touched, so quit_program runs shutdown even if start-up is only
  // partly done.
  started = true;
  shut_down = false;
  set_video_mode(0x13);
  pages_init();
  font_alloc();
  font_load("QZ.FNT");
  load_palette("QZ.PAL");
  keyboard_install();
  clock_install();

  // Without the file cfg_music stays 0 and music_init is not called.
  if (!file_exists("QZ.CFG")) return;
  vpc::DosFile cfg;
  if (!cfg.open("QZ.CFG")) return;  // there but unreadable: as if missing
  sound_config = parse_sound_config(cfg.read_text());
  // When music_init fails, the volume and music_fm are left as they were.
  if (sound_config.cfg_music && music_init()) {
    set_music_volume(sound_config.cfg_volume);
    music_fm = static_cast<std::uint16_t>(sound_config.cfg_fm);
  }
}

void shutdown() {
  if (shut_down) return;
  // Set before the work, so a further call returns at once, even one made during the teardown.
  shut_down = true;
  vpc::QuitDeferral finish_first;
  if (sound_config.cfg_music) {
    stop_song();
    music_off();
  }
  music_off();
  clock_remove();
  keyboard_remove();
  font_free();
  pages_free();
  // Otherwise the graphics mode stays on; esc_exit switches to text itself.
  if (ending_program) set_video_mode(0x03);
}

void print_credits() {
  vpc::dos_printf("< Tolvane >\n");
  vpc::dos_printf("Project Manager : %s\n", "Jiwoo Han");
  vpc::dos_printf("Programming : %s\n", "Jiwoo Han");
  vpc::dos_printf("Graphic : %s\n", "Seyoon Park");
  vpc::dos_printf("Music : %s\n", "Seyoon Park");
  vpc::dos_printf("        Many Other Composers\n");
  vpc::dos_printf("PC-Speacker Sound : %s\n\n", "Seyoon Park");
  std::fflush(stdout);
}

void esc_exit() {
  stop_song();
  shutdown();
  // Has to precede the credits, which are printed as text, because shutdown may have left mode 13h
  // on.
  set_video_mode(0x03);
  print_credits();
}

void quit_program() {
  if (started) shutdown();
}
