// The browser page: the screen through the DAC at each refresh onto the
// page's canvas, the keys aimed at the stage (and a tap on the picture) as
// set-1 scan codes. The page scales the picture, and may make a refresh
// wait (a hidden page) or stop the run. Which picture each animation
// frame (the display's refresh) shows is the window's rule
// (host/video/presenter.h): the page asks the module at each one.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/video/caption_lines.h"
#include "host/video/frontend.h"
#include "host/video/picture_slots.h"
#include "host/video/presenter.h"
#include "host/video/screen_change.h"
#include "host/input/keys.h"

namespace vpc {

class KeyFeed;
class Machine;

class WebCanvasFrontend : public Frontend {
 public:
  // Keys go through `keys`; the captions on screen, when there is a
  // source of them, go to the page's caption line whenever they change.
  WebCanvasFrontend(Machine& machine, KeyFeed& keys, CaptionSource captions = {});
  ~WebCanvasFrontend() override;

  void show_frame(const Vga& vga, Time t) override;
  void mode_changed(VideoMode mode) override;
  void wait_until(Time t) override;
  void release() override;
  // The program has set a video mode: there is a screen to show.
  bool touched() const { return touched_; }

  // From the page's event callbacks, which run while the program sleeps:
  // a key pressed (each auto-repeat too) or let go, handed on one a
  // refresh. A release of a key the program was never given is not its:
  // false, and nothing is queued.
  bool key_changed(const KeyInfo& key, bool down);

  // The page's animation frame at host time `refresh`: the picture to
  // draw (RGBA, 320x200), or nothing while the one drawn last stays.
  const std::uint8_t* present(Time refresh);
  // A picture not yet drawn waits: the page asks for another frame.
  bool picture_waiting() const;
  // The machine frame the last animation frame showed (-1: none yet).
  std::int64_t shown_frame() const { return shown_frame_; }

 private:
  void keep_page_alive();
  void keep_picture(const Vga& vga);

  Machine& machine_;
  KeyFeed& keys_;
  struct KeyEvent {
    KeyInfo key;
    bool down;
  };
  std::deque<KeyEvent> queued_;  // handed on one a refresh
  std::vector<std::string> held_;  // the keys down in the program, by name
  ScreenChange change_;  // the picture last handed to the page
  PictureSlots slots_;  // the pictures the waiting frames and the canvas show
  FramePicker picker_;
  std::int64_t shown_frame_ = -1;
  // While the picture stands and nothing sounds, the page lets the
  // machine run ahead of the wall clock, a batch of refreshes a wake.
  bool may_run_ahead_ = false;
  bool touched_ = false;
  bool listening_ = false;
  double last_yield_ms_ = 0;
  std::int64_t frames_ = 0;
  CaptionSource captions_;
  CaptionView shown_captions_;  // as last handed to the page
};

}  // namespace vpc
