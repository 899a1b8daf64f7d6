// The window: the screen through the DAC at each refresh, 4:3, scaled;
// the host keyboard as set-1 scan codes; closing it asks the program to end.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/util/problem.h"
#include "host/video/caption_lines.h"
#include "host/video/frontend.h"

namespace vpc {

class Machine;
class KeyFeed;

enum class Scaling { smooth, integer };
// When a picture goes out: at the display's refreshes, as the system
// reports them (machine time's frame for each, see presenter.h), or at the
// machine's own 70 Hz refreshes, as a display without a refresh source has.
enum class Pacing { display, machine };

struct WindowOptions {
  int scale = 3;            // window size: 320 x 240 times this
  Scaling scaling = Scaling::smooth;
  bool fullscreen = false;
  std::string title = "intro";
  std::string screenshot_dir;  // F12; empty: the user's pictures folder
  bool subtitles = false;      // the captions over the picture from the start (F9 toggles)
  CaptionSource captions;      // what the subtitles show; empty: none
  Pacing pacing = Pacing::display;  // display: where a refresh source is found
  std::string present_log;     // one line per refresh: its time and the frame it shows; empty: none
};

class SdlWindowFrontend : public Frontend {
 public:
  // The window, or why no display can be opened. Keys go to the machine
  // through `keys`.
  static Result<std::unique_ptr<SdlWindowFrontend>> open(Machine& machine, KeyFeed& keys,
                                                         const WindowOptions& options);
  ~SdlWindowFrontend() override;

  void show_frame(const Vga& vga, Time t) override;
  void mode_changed(VideoMode mode) override;
  Time presentation_time() const override;
  void wait_until(Time t) override;
  void release() override;
  // The number the next frame has in the hash log (frames that came
  // before the window opened count too).
  void count_frames_from(std::int64_t number);

 private:
  struct Impl;
  explicit SdlWindowFrontend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vpc
