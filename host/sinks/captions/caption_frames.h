// The captions as a viewer is shown them: a sequence of caption frames,
// each the lines shown together, in reading order, from a start to an end.
// Every face (the window's overlay, the page's caption area, a subtitle
// file, a recording's streams) shows these frames and nothing else.
//
// A crawl is captioned roll-up: of the moving lines on the screen, the
// three shown last, top to bottom, so the newest is at the bottom. A still
// screen of text is one block: every still line on the screen, top to
// bottom, whole. A frame changes only when the lines on the screen do.
#pragma once
#include <cstddef>
#include <vector>

#include "host/sinks/captions/caption_track.h"

namespace vpc {

struct CaptionFrame {
  std::vector<std::size_t> lines;  // the track's captions, in reading order
  bool block = false;              // a still screen of text, shown whole
  Time start = 0;
  Time end = kNever;  // the first refresh that showed something else, or the run's end
};

inline constexpr std::size_t kRollUpLines = 3;

// What a frame holds while `shown` is on the screen (empty lines: nothing).
CaptionFrame caption_frame_of(const std::vector<CaptionTrack::Shown>& shown);

class CaptionFrames {
 public:
  // After a refresh at t that changed what the track shows.
  void update(const CaptionTrack& track, Time t);
  // The run is over at `end`.
  void complete(Time end);

  // Every frame so far, in order; the last may still be shown.
  const std::vector<CaptionFrame>& frames() const { return frames_; }
  // The frame shown now; null while nothing is captioned.
  const CaptionFrame* current() const;

 private:
  std::vector<CaptionFrame> frames_;
  bool completed_ = false;
};

}  // namespace vpc
