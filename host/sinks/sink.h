// An output of a run: a consumer of what the machine shows, plays and
// draws, each with its machine time. PNG frames, the hash log, the WAV
// file, the recording (and whatever else writes a run down) are sinks; a
// run hands every sink the same streams and ends each one, whole, however
// the run ends.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/core/time.h"
#include "pc/devices/vga.h"
#include "pc/host.h"

namespace vpc {

// Told once when an output cannot go on; the line says why. A sink's own
// writes answer a Problem, the system's reason read where the call failed
// (host/util/file_io.h); the first failure goes here (the session's
// ends the run through Machine::fail: one line, status 1), the sink writes
// nothing after it, and what ends its file answers that failure again.
using OutputFailure = std::function<void(const std::string&)>;

class Sink {
 public:
  virtual ~Sink() = default;
  // Each refresh, with the card as the beam saw it.
  virtual void frame(const Vga&, Time) {}
  // Whether it is handed the screen as the program left it once more when
  // the run ends (that screen stays up for the one who watches).
  virtual bool wants_last_frame() const { return false; }
  // The mixed sound since the last call: interleaved stereo at `rate`
  // (0 while the output's rate is not known), up to machine time t.
  virtual void sound(const std::vector<std::int16_t>&, int /*rate*/, Time) {}
  // How long its sound may gather before it is handed over (see
  // Host::sound_interval); a sink that takes none does not mind a second.
  virtual Time sound_interval() const { return kSecond; }
  // A sink that wants sound made for it says at which rate, where no
  // sound device sets one; 0: it takes whatever sound there is.
  virtual int sound_rate() const { return 0; }
  virtual void opl_written(Time, std::uint8_t /*reg*/, std::uint8_t /*value*/) {}
  // Text lines are noted for the sinks only while one wants them.
  virtual bool wants_text() const { return false; }
  virtual void text_drawn(const TextDrawn&) {}
  // The program is about to be replaced by another: everything so far on
  // disk, whole.
  virtual void release() {}
  // The run is over at machine time t.
  virtual void finish(Time) {}
};

}  // namespace vpc
