// Caption frames cut into cues for outputs written as they go (a subtitle
// file, a recording's streams): one cue per frame, in order and never two
// at once, a frame shown longer than kLongest going on in further cues of
// the same lines, so each cue is handed over within seconds of its start
// and a run that is cut off loses at most the last of them.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "host/sinks/captions/caption_frames.h"

namespace vpc {

class CaptionCues {
 public:
  static constexpr Time kLongest = 2 * kSecond;
  // `cue` gets the frame (its lines, in reading order) and the cue's times.
  using Cue = std::function<void(const CaptionFrame& frame, Time start, Time end)>;
  explicit CaptionCues(Cue cue) : cue_(std::move(cue)) {}

  // At every refresh, after the frames have seen it.
  void update(const CaptionFrames& frames, Time now);
  // Once the frames are complete, at the run's end: the rest.
  void finish(const CaptionFrames& frames, Time end) { update(frames, end); }

 private:
  Cue cue_;
  std::size_t frame_ = 0;  // the first frame not yet handed over whole
  Time from_ = kNever;     // where its next cue starts; kNever: at its start
};

}  // namespace vpc
