#include "tools/lib/song_walk.h"

#include <memory>

#include "engine/sound/timer.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace qz {

double ticks_per_second(std::uint16_t divisor) { return 1193182.0 / (divisor ? divisor : 65536); }

SongWalk walk_song(const Block& song, double limit_seconds) {
  SongWalk w;
  auto be16 = [&song](std::size_t at) { return at + 2 <= song.size() ? (song[at] << 8) | song[at + 1] : 0; };
  w.smf = song.size() >= 4 && song[0] == 'M' && song[1] == 'T' && song[2] == 'h' && song[3] == 'd';
  w.format = be16(8);
  w.header_tracks = be16(10);

  vpc::Machine machine(vpc::ClockMode::virtual_time);
  vpc::Machine::set_current(&machine);
  machine.set_opl_card(true);
  music_running = 0;
  music_init();
  w.playable = start_song(std::make_unique<Block>(song), 0) != 0;
  if (w.playable) {
    w.tracks = track_count;
    w.division = ticks_per_quarter;
    const vpc::Time limit = static_cast<vpc::Time>(limit_seconds * vpc::kSecond);
    std::uint16_t rate = timer_divisor;
    while (song_playing && machine.now() < limit) {
      cpu_idle();
      if (w.first_event == 0 && song_counts.events) w.first_event = static_cast<double>(machine.now()) / vpc::kSecond;
      if (timer_divisor != rate) {
        rate = timer_divisor;
        if (song_playing) w.divisors.push_back(rate);
      }
    }
    w.ended = song_ended;
    w.counts = song_counts;
    w.ticks = static_cast<std::uint32_t>(song_time);
    w.seconds = static_cast<double>(machine.now()) / vpc::kSecond;
  }
  stop_song();
  music_off();
  vpc::Machine::set_current(nullptr);
  return w;
}

}  // namespace qz
