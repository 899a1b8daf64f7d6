/*
 * Paces frames and gets songs, sprites and pictures to the scenes, reporting an unusable file and
 * carrying on without it. Blocks from a pack are moved on to the player or into demo_sprite, while
 * pictures are decoded and then copied or drawn into a page. Frame timing rests on tick_count,
 * which wait_frame clears.
 */
#include "flow/common/scene.h"

#include <algorithm>
#include <cstring>

#include "engine/resource/pack.h"
#include "engine/sound/music.h"
#include "engine/sound/timer.h"
#include "engine/video/clip.h"
#include "engine/video/pages.h"
#include "engine/video/pcx.h"
#include "flow/common/file_notes.h"
#include "pc/pc.h"

std::uint16_t frame_period = kFramePeriod;
Palette master_palette{};
ImagePtr demo_sprite[6];

namespace {

void play(const char* pack, std::int16_t index, std::uint16_t repeat) {
  if (!music_running) return;
  // Stopped before the load, so a missing entry leaves silence, not the old song.
  stop_song();
  if (BlockPtr block = pack_load_entry(pack, index)) {
    start_song(std::move(block), repeat);
  } else {
    note_unusable_file(pack);
  }
}

}  // namespace

void wait_frame() {
  while (static_cast<std::int32_t>(frame_period) > static_cast<std::int32_t>(tick_count)) cpu_idle();
  // Cleared, not reduced by the period: a frame that took 30 ticks against 21 carries no 9 over.
  tick_count = 0;
}

void play_song(const char* pack, std::int16_t index) { play(pack, index, 1); }
void play_song_once(const char* pack, std::int16_t index) { play(pack, index, 0); }

void load_scene_sprites() {
  for (int i = 0; i < 6; ++i) {
    BlockPtr b = pack_load_entry("DEMO.IMG", static_cast<std::int16_t>(i));
    if (!b) note_unusable_file("DEMO.IMG");
    demo_sprite[i] = std::move(b);
  }
}

void load_picture_into(const char* name, Page* page) {
  ImagePtr img = load_pcx(name);
  // load_pcx caps both sides, so 64004 bytes can only mean 320 x 200.
  if (img && img->size() == kImageHeaderBytes + kPageBytes) {
    std::memcpy(page->pixels, image_pixels(*img), kPageBytes);
    return;
  }
  page_fill(page, 0);
  if (!img) {
    note_unusable_file(name);
    return;
  }
  Page* target = draw_target;
  // draw_image writes to draw_target, so it is redirected for this call and then put back.
  draw_target = page;
  draw_image(0, 0, img.get());
  draw_target = target;
}

void draw_sprite_if(std::int16_t x, std::int16_t y, const ImagePtr& sprite) {
  if (sprite) draw_sprite(x, y, sprite.get());
}
