// A song walked to its end by the engine's own sequencer on the virtual
// clock, with the FM card answering but nothing synthesised: what a program
// would play, how long, and how fast, without a second reading of the file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/sound/music.h"
#include "engine/video/image.h"

namespace vpc {
class Machine;
class ProgramRun;
}

namespace qz {

struct SongWalk {
  bool playable = false;   // the sequencer took it (a header and a track)
  bool smf = false;        // it begins with a Standard MIDI File header
  bool ended = false;      // every track came to its end within the limit
  int format = 0, header_tracks = 0, tracks = 0, division = 0;
  std::vector<std::uint16_t> divisors;  // the timer rates it set, in order (0: 65536)
  SongCounts counts;
  std::uint32_t ticks = 0;  // the song's time at its end
  double first_event = 0;   // seconds from start_song to its first events
  double seconds = 0;       // seconds from start_song to its end (or the limit)
};

// A walk stops at whichever comes first: `song_seconds` of the song's
// time, or `wall_seconds` of the host's.
constexpr double kWalkWallSeconds = 60;
SongWalk walk_song(const Block& song, double song_seconds, double wall_seconds = kWalkWallSeconds);

// Runs the machine of `run` (virtual clock) from the engine's busy wait
// while `go_on()` says so, up to machine time `song_limit` or
// `wall_seconds` of the host's time (0: no such limit), whatever the song
// does: a song whose callback never gives the machine back is ended
// through the machine's quit.
void run_song(vpc::ProgramRun& run, std::int64_t song_limit, double wall_seconds, const std::function<bool()>& go_on);

// "191.9 ticks a second" for a timer divisor.
double ticks_per_second(std::uint16_t divisor);

}  // namespace qz
