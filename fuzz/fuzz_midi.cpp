// Songs of any bytes through qztool's song summary: the engine's sequencer
// walked to the song's end (at most a minute) on the virtual clock.
#include "tools/lib/song_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::walk_song(Block(data, data + size), 60);
  return 0;
}
