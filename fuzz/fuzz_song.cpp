// Songs of any bytes through the sequencer, on the FM chip and on the
// speaker: no fault, and a bounded number of callbacks that each return.
#include "engine/sound/music.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzPc pc;
  pc.machine.set_opl_card(false);  // the writes go nowhere; the walk is what is tested
  if (!music_init()) return 0;
  pc.machine.pic.master.imr = 0xFF;  // the harness calls the callback itself
  for (const std::uint16_t fm : {std::uint16_t{1}, std::uint16_t{0}}) {
    music_fm = fm;
    if (!start_song(std::make_unique<Block>(data, data + size), 1)) continue;
    for (int i = 0; i < 2000; ++i) music_tick();
    stop_song();
  }
  music_off();
  return 0;
}
