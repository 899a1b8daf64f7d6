/*
 * Turns the lines a caption track shows at each refresh into a sequence of frames that do not
 * overlap. The frame still shown is the last one, its end at kNever; a change of lines ends it at
 * the refresh time, and the next frame, if there are lines, starts at that same time. Once the
 * sequence is completed, updates are ignored.
 */
#include "host/sinks/captions/caption_frames.h"

#include <algorithm>

namespace vpc {

CaptionFrame caption_frame_of(const std::vector<CaptionTrack::Shown>& shown) {
  using Shown = CaptionTrack::Shown;
  std::vector<Shown> still, moving;
  for (const Shown& s : shown) (s.still ? still : moving).push_back(s);
  // Newest: the caption first shown last (the track numbers them so).
  std::sort(moving.begin(), moving.end(), [](const Shown& a, const Shown& b) { return a.caption > b.caption; });
  // With captions 4 to 7 moving, 4 is dropped here; the sort by `reading` then puts 5, 6 and 7
  // back in screen order.
  if (moving.size() > kRollUpLines) moving.resize(kRollUpLines);
  const auto reading = [](const Shown& a, const Shown& b) { return a.top != b.top ? a.top < b.top : a.caption < b.caption; };
  std::sort(still.begin(), still.end(), reading);
  std::sort(moving.begin(), moving.end(), reading);
  CaptionFrame frame;
  frame.block = !still.empty();
  for (const Shown& s : still) frame.lines.push_back(s.caption);
  for (const Shown& s : moving) frame.lines.push_back(s.caption);
  return frame;
}

// The pointer is into frames_, so it must not be kept across an update, which may add a frame and
// move them all.
const CaptionFrame* CaptionFrames::current() const {
  return !frames_.empty() && frames_.back().end == kNever ? &frames_.back() : nullptr;
}

void CaptionFrames::update(const CaptionTrack& track, Time t) {
  if (completed_) return;
  CaptionFrame next = caption_frame_of(track.showing());
  if (const CaptionFrame* now = current()) {
    if (now->lines == next.lines) return;
    frames_.back().end = t;
  }
  if (next.lines.empty()) return;
  next.start = t;
  frames_.push_back(std::move(next));
}

void CaptionFrames::complete(Time end) {
  if (completed_) return;
  completed_ = true;
  if (!frames_.empty() && frames_.back().end == kNever) frames_.back().end = std::max(end, frames_.back().start);
}

}  // namespace vpc
