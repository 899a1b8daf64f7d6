// Songs of any bytes through the sequencer, on the FM chip and on the
// speaker: no fault, and a bounded number of callbacks that each return.
#include "engine/sound/music.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzPc pc;
  pc.machine.set_opl_card(false);  // the writes go nowhere; the walk is what is tested
  music_init();
  pc.machine.pic.master.imr = 0xFF;  // the harness calls the callback itself
  for (const std::uint16_t fm : {std::uint16_t{1}, std::uint16_t{0}}) {
    music_fm = fm;
    if (!start_song(std::make_unique<Block>(data, data + size), 1)) continue;
    // 500 steps; the parts of a long wait (one a 16-bit timer count) are
    // cheap and do not count, so that a song's time can reach its limits.
    for (int steps = 0, calls = 0; steps < 500 && calls < 200000; ++calls) steps += music_tick() != 0xFFFF;
    stop_song();
  }
  music_off();
  return 0;
}
