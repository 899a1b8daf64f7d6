#include "host/sinks/captions/caption_cues.h"

namespace vpc {

void CaptionCues::update(const CaptionTrack& track, Time now) {
  if (kind_ == Kind::per_caption) {
    per_caption(track, now);
  } else {
    per_stretch(track, now);
  }
}

void CaptionCues::finish(const CaptionTrack& track, Time end) { update(track, end); }

// A new piece starts now or at a caption's first refresh, never before an
// earlier piece: appending keeps the order of starts.
void CaptionCues::per_caption(const CaptionTrack& track, Time now) {
  const auto& captions = track.captions();
  for (; seen_ < captions.size(); ++seen_) pieces_.push_back({seen_, captions[seen_].start});
  const std::size_t n = pieces_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Piece& p = pieces_[i];
    if (p.end != kNever) continue;
    const Caption& c = captions[p.caption];
    if (c.end != kNever) {
      p.end = c.end;
    } else if (now - p.start >= kLongest) {
      p.end = now;
      pieces_.push_back({p.caption, now});
    }
  }
  std::size_t done = 0;
  while (done < pieces_.size() && pieces_[done].end != kNever) {
    const Piece& p = pieces_[done++];
    if (p.end > p.start) cue_({p.caption}, p.start, p.end);
  }
  pieces_.erase(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(done));
}

// The track's showing list changes only at refreshes: a stretch ends at
// the first refresh that shows something else (or at the run's end).
void CaptionCues::per_stretch(const CaptionTrack& track, Time now) {
  const auto& shown = track.showing();
  if (shown == stretch_ && now - stretch_start_ < kLongest) return;
  if (!stretch_.empty() && now > stretch_start_) cue_(stretch_, stretch_start_, now);
  stretch_ = shown;
  stretch_start_ = now;
}

}  // namespace vpc
