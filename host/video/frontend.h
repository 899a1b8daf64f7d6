// What a machine shows and hears: a window, or files for a headless run.
#pragma once
#include "pc/devices/vga.h"
#include "pc/core/time.h"
#include "host/util/port_clock.h"

namespace vpc {

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Called at every 70 Hz refresh with the card as the beam saw it.
  virtual void show_frame(const Vga& vga, Time t) = 0;
  virtual void mode_changed(VideoMode) {}
  // How long show_frame takes to put a new picture out, as lately seen: the
  // real clock calls it that much before the refresh's wall time.
  virtual Time presentation_time() const { return 0; }
  // The real clock waits for host time t here: a screen that puts its
  // pictures out at the display's refreshes does that meanwhile.
  virtual void wait_until(Time t) { host_sleep_until(t); }
  // The program is about to be replaced by another: give the screen up.
  virtual void release() {}
  // The run is over: finish files, say where they went.
  virtual void finish() {}
};

}  // namespace vpc
