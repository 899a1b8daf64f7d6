#include "host/sinks/captions/caption_cues.h"

namespace vpc {

void CaptionCues::update(const CaptionFrames& frames, Time now) {
  const auto& all = frames.frames();
  for (; frame_ < all.size(); ++frame_, from_ = kNever) {
    const CaptionFrame& f = all[frame_];
    if (from_ == kNever) from_ = f.start;
    // The pieces a long frame has lasted so far, then its end if it has one.
    while (from_ + kLongest <= (f.end == kNever ? now : f.end) && from_ + kLongest < f.end) {
      cue_(f, from_, from_ + kLongest);
      from_ += kLongest;
    }
    if (f.end == kNever) return;
    if (f.end > from_) cue_(f, from_, f.end);
  }
}

}  // namespace vpc
