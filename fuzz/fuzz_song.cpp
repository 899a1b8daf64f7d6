// Songs of any bytes through the sequencer, on the FM chip and on the
// speaker: no fault, and the machine's user keeps control.
//
// Each song is walked and played. The walk calls the callback itself with
// the timer's line masked: 500 steps (or two seconds of the machine's
// time), the parts of a long wait (one a 16-bit timer count) cheap and not
// counted, so that a song's time can reach its limits. The play lets the
// music timer's interrupts run the song, as in a program, for a second of
// machine time: there a song can take the machine (a rate faster than its
// handler, a callback that never catches up), and the quit that the time
// limit asks for must still reach the main flow within the machine's wait
// for handlers.
#include "engine/sound/music.h"
#include "fuzz/fuzz_support.h"
#include "pc/pc.h"

namespace {

void walk(const vpc::Machine& machine) {
  for (int steps = 0, calls = 0; steps < 500 && calls < 200000 && machine.now() < 2 * vpc::kSecond; ++calls) {
    steps += music_tick() != 0xFFFF;
  }
}

void play(FuzzPc& pc) {
  constexpr vpc::Time kLimit = vpc::kSecond;
  vpc::Machine& machine = pc.machine;
  machine.set_time_limit(kLimit);
  pc.run.run([] {
    while (song_counts.events < 500) cpu_idle();
    return 0;
  });
  if (machine.now() > kLimit + vpc::Core::kQuitWaitsForHandlers + vpc::kMillisecond) __builtin_trap();
  machine.set_time_limit(vpc::kNever);  // the song's stop may cross it
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bool interrupts : {false, true}) {
    for (const std::uint16_t fm : {std::uint16_t{1}, std::uint16_t{0}}) {
      FuzzPc pc;
      pc.machine.set_opl_card(false);  // the writes go nowhere; the walk is what is tested
      music_running = 0;
      music_init();
      if (!interrupts) pc.machine.pic.master.imr = 0xFF;  // the walk calls the callback itself
      music_fm = fm;
      if (start_song(std::make_unique<Block>(data, data + size), 1)) {
        if (interrupts) {
          play(pc);
        } else {
          walk(pc.machine);
        }
      }
      stop_song();
      music_off();
    }
  }
  return 0;
}
