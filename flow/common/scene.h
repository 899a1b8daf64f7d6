// What the scenes of both programs share: frame pacing, songs, sprites,
// pictures, and the palette they all fade against.
#pragma once
#include <cstdint>

#include "engine/video/image.h"
#include "engine/video/palette.h"

struct Page;

inline constexpr std::uint16_t kFramePeriod = 21;  // at load: about 12 frames a second
extern std::uint16_t frame_period;  // ticks of 1/256 s a frame lasts
extern Palette master_palette;      // the full-brightness palette, read after start-up
extern ImagePtr demo_sprite[6];     // DEMO.IMG entries 0-5 (intro)

// Waits until tick_count reaches frame_period, then clears it.
void wait_frame();
// Entry `index` of a song pack, repeated (or once); nothing without music.
void play_song(const char* pack, std::int16_t index);
void play_song_once(const char* pack, std::int16_t index);
void load_scene_sprites();
// A 320x200 picture into a page: a missing one gives a black page, a
// smaller one sits at the top left of a black page.
void load_picture_into(const char* name, Page* page);
// A sprite drawn only when it is there.
void draw_sprite_if(std::int16_t x, std::int16_t y, const ImagePtr& sprite);
