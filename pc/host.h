// The machine's one way up to whatever hosts it (a window, files, a page):
// the board tells it what an outside observer could see or hear, and asks
// it for what only the host can do, the system's files and clocks among
// them (HostSystem). Nothing in the PC knows which host it has; without
// one, the machine runs on its own on the fallback system.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/core/time.h"
#include "pc/host_system.h"
#include "pc/devices/vga.h"

namespace vpc {

// One pixel a text line changed, in its target's coordinates (rows of
// 320 bytes).
struct InkPixel {
  std::int16_t x;
  std::int16_t y;
  std::uint8_t colour;
};

// A line of text the program drew, as the text renderer was handed it.
struct TextDrawn {
  std::string_view bytes;    // the string, in the program's own encoding
  int x = 0, y = 0;          // where on the target it starts
  int target = 0;            // the slot of the program's pages drawn to; -1: another buffer
  Time t = 0;                // machine time of the call
  std::span<const InkPixel> ink;  // what the line changed in the target's rows 0-199
};

class Host : public HostSystem {
 public:
  // The VGA reached the end of a visible frame: what the beam showed.
  virtual void frame_ready(const Vga&, Time) {}
  // The BIOS set a video mode: there is a screen now (or a new one).
  virtual void mode_changed(VideoMode) {}
  // What the mixer rendered since the last call: interleaved stereo at
  // `rate` frames a second (0 while the output's rate is not known yet),
  // up to machine time t.
  virtual void sound_ready(const std::vector<std::int16_t>&, int /*rate*/, Time) {}
  // How much machine time of sound may gather before sound_ready hands it
  // over: a device that plays it wants it at every refresh (0); a file
  // takes it in larger blocks, which costs the mixer's resampler less.
  virtual Time sound_interval() const { return 0; }
  // The program is about to be replaced by another: give the devices up
  // and make every output whole (the sound so far has been handed over).
  virtual void release() {}
  // Starts the program at `path` (found, a regular file) in this one's
  // place with `args` (argument 0 included), after release(). Returns only
  // when it could not be started, with the reason.
  virtual std::string replace_program(const std::string& path, const std::vector<std::string>& args);
  // A register write the FM card received, with its machine time.
  virtual void opl_written(Time, std::uint8_t /*reg*/, std::uint8_t /*value*/) {}
  // A line of text the program drew; asked for only while the host wants
  // them (noting what a line changed costs the renderers a little).
  virtual bool wants_text() const { return false; }
  virtual void text_drawn(const TextDrawn&) {}
};

}  // namespace vpc
