// Frame pacing and the palette that the scenes share.
#pragma once
#include <cstdint>

#include "engine/video/palette.h"

extern std::uint16_t frame_period;  // ticks of 1/256 s a frame lasts
extern Palette master_palette;      // the full-brightness palette, read after start-up

// Waits until tick_count reaches frame_period, then clears it.
void wait_frame();

// Until the scenes are in: a test card drawn with the video operations,
// faded in, shown for up to `frames` frames of 21 ticks (any key ends it
// early) and faded out.
void show_test_card(int frames);
