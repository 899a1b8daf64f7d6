// Songs written as scores (see songs/*.score) compiled to the Standard MIDI
// Files the sequencer plays, with their OPL2 timbres in sequencer-specific
// events.
//
//   tempo 76              quarter notes a minute
//   repeat 3              the parts play this many times
//   percussive on         channels 6-10 become the five drums
//   bend 2                pitch-bend range in semitones
//   voice 0 strings       a timbre for a channel: piano strings bass lead bell organ brass
//   part 0 90: A3/4 C4/4 E4/8 | r/4 bend:10240/0 ...
//       channel 0 at velocity 90: notes (name, octave; C4 is 60) or r for a
//       rest, each /length in sixteenths; bend:VALUE/0 sets the pitch bend
//       (0-16383, 8192 none) without taking time; | is only for the eye;
//       # after a blank starts a comment
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/util/problem.h"

namespace kit {

// The Standard MIDI File, or where the text is wrong ("line N: why").
using ScoreResult = vpc::Result<std::vector<std::uint8_t>>;

ScoreResult compile_score(const std::string& text);

}  // namespace kit
