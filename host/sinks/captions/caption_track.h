// Captions of what the programs draw: every non-blank text line their
// renderers report, as Unicode, with the machine times of the refreshes
// in which any of its pixels are on the screen.
//
// Where a line's pixels go after it is drawn follows the pages of the
// programs: a line drawn into the screen or the back buffer is shown as it
// stands; one drawn into a spare page reaches the screen only through the
// opening's trapezoid (rows 30-169, source columns 50-259, scaled onto the
// same rows); one drawn into another buffer is shown moved up or down
// inside the band of rows 50-149 (the ending's crawl). At each refresh a
// line is on the screen when the shown picture holds every one of its
// pixels that can be there, and at least one can, and it can be read: the
// palette has not faded it into what surrounds it. The lines of a still
// screen (drawn into the screen or the back buffer) are shown together
// while any of them can be read.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/video/screen_change.h"
#include "pc/devices/vga.h"
#include "pc/host.h"

namespace vpc {

struct Caption {
  std::string text;   // UTF-8, blanks at the ends dropped, runs of blanks as one
  Time start = 0;     // the first refresh that showed it
  Time end = kNever;  // the first refresh that no longer did, or the run's end
};

// A line's text as a caption: nothing when it is blank.
std::string caption_text(const std::string& johab);

class CaptionTrack {
 public:
  CaptionTrack() = default;
  CaptionTrack(const CaptionTrack&) = delete;
  CaptionTrack& operator=(const CaptionTrack&) = delete;

  // A text line the program drew (the host's text stream).
  void line_drawn(const TextDrawn& line);
  // Each refresh, with the card as the beam saw it.
  void refresh(const Vga& vga, Time t);
  Time last_refresh() const { return last_refresh_; }
  // The run is over at `end`: captions still shown end there.
  void complete(Time end);

  // Every caption so far, in the order they were first shown.
  const std::vector<Caption>& captions() const { return captions_; }
  // A caption on the screen now: where its top row is, and whether it
  // stands still (drawn into the screen or the back buffer as it is)
  // rather than moving with a crawl.
  struct Shown {
    std::size_t caption;
    int top;
    bool still;
    bool operator==(const Shown&) const = default;
  };
  // The captions on the screen now, first shown first, with their places
  // when the set last changed (a crawl moves them all together).
  const std::vector<Shown>& showing() const { return showing_; }
  // Called after a refresh that changed what is showing, and once more
  // when the captions are complete.
  std::function<void(Time)> changed;

 private:
  struct Sighting {
    std::string bytes;
    int page = -1;
    int x = 0;
    std::vector<InkPixel> ink;
    int shift = 0;           // where the band showed it last
    bool have_shift = false;
    int top = 0;             // its top row on the screen, as last checked
    std::size_t caption = 0;
    bool held = false, read = false;  // at this refresh: on the screen, and readable
    bool shown = false;      // a caption now
    bool was_shown = false;  // ever
    bool still() const { return page == 0 || page == 1; }
  };
  // Leaves where its pixels are on the screen in at_.
  bool on_screen(Sighting& s, const std::uint8_t* screen);

  std::vector<Sighting> live_;
  std::vector<Caption> captions_;
  std::vector<Shown> showing_;
  std::vector<int> at_;
  ScreenChange screen_;  // as the last refresh looked at showed it
  bool drawn_ = false;   // a line drawn since
  Time last_refresh_ = 0;
  bool completed_ = false;
};

}  // namespace vpc
