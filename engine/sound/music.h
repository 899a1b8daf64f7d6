// The music module's state and the operations start-up and shutdown use.
#pragma once
#include <cstdint>

extern std::uint16_t music_running;  // the music timer is installed
extern std::uint16_t music_fm;       // music goes to the FM chip, not the speaker
extern std::int16_t music_volume;    // percent

std::uint16_t music_init();
std::uint16_t music_off();
void set_music_volume(std::int16_t percent);
std::uint16_t stop_song();
// Called by the music timer; returns the timer interrupts until the next call.
std::uint16_t music_tick();
