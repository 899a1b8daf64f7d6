// Songs of any bytes through qztool's song summary: the engine's sequencer
// walked to the song's end (at most five seconds of it, a fast timer's
// hundreds of thousands of interrupts) on the virtual clock, the timer's
// interrupts delivered. A song that keeps the walk from its limits runs
// into libFuzzer's timeout long before the walk's minute of wall time.
#include "tools/lib/song_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::walk_song(Block(data, data + size), 5);
  return 0;
}
