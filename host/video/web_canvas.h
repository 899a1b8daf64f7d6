// The browser page: the screen through the DAC at each refresh onto the
// page's canvas, the keys aimed at the stage (and a tap on the picture) as
// set-1 scan codes. The page scales the picture, and may make a refresh
// wait (a hidden page) or stop the run.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/video/caption_lines.h"
#include "host/video/frontend.h"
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
  void release() override;
  // The program has set a video mode: there is a screen to show.
  bool touched() const { return touched_; }

  // From the page's event callbacks, which run while the program sleeps:
  // a key pressed (each auto-repeat too) or let go, handed on one a
  // refresh. A release of a key the program was never given is not its:
  // false, and nothing is queued.
  bool key_changed(const KeyInfo& key, bool down);

 private:
  void keep_page_alive();

  Machine& machine_;
  KeyFeed& keys_;
  struct KeyEvent {
    KeyInfo key;
    bool down;
  };
  std::deque<KeyEvent> queued_;  // handed on one a refresh
  std::vector<std::string> held_;  // the keys down in the program, by name
  ScreenChange change_;  // the picture last handed to the page
  std::vector<std::uint32_t> pixels_;
  bool touched_ = false;
  bool listening_ = false;
  double last_yield_ms_ = 0;
  std::uint64_t frames_ = 0;
  CaptionSource captions_;
  CaptionView shown_captions_;  // as last handed to the page
};

}  // namespace vpc
