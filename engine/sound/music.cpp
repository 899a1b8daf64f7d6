#include "engine/sound/music.h"

#include "engine/sound/opl.h"
#include "engine/sound/speaker.h"
#include "engine/sound/timer.h"

std::uint16_t music_running = 0;
std::uint16_t music_fm = 0;
std::int16_t music_volume = 100;

std::uint16_t music_init() {
  music_fm = opl_init(0x388);
  if (!music_running) {
    timer_install();
    music_running = 1;
  }
  return music_fm;
}

std::uint16_t music_off() {
  if (!music_running) return 0;
  timer_remove();
  music_running = 0;
  speaker_off();
  return 1;
}

void set_music_volume(std::int16_t percent) {
  if (!music_running) return;
  music_volume = percent;
  if (!music_fm && percent == 0) speaker_off();
}

std::uint16_t stop_song() {
  if (!music_running) return 0;
  if (!music_fm) speaker_off();
  return 0;  // no song is ever current until the sequencer plays one
}

std::uint16_t music_tick() { return 0xFFFF; }
