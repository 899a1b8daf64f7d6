// Captions cut into cues for a stream that is written as it goes (a
// recording's subtitles), every cue in the order of its start and none
// longer than a few seconds (what is shown longer goes on in the next
// cue), so each is handed over soon after it ends. Either one cue per
// caption, overlapping as the captions do, or, for a stream whose cues
// cannot overlap, one cue per stretch of time with the captions shown then.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "host/sinks/captions/caption_track.h"

namespace vpc {

class CaptionCues {
 public:
  static constexpr Time kLongest = 2 * kSecond;
  enum class Kind { per_caption, per_stretch };
  // `cue` gets the captions' indices in the track (one, or those shown
  // together, first shown first) and the cue's times.
  using Cue = std::function<void(const std::vector<std::size_t>& captions, Time start, Time end)>;
  CaptionCues(Kind kind, Cue cue) : kind_(kind), cue_(std::move(cue)) {}

  // At every refresh, after the track has seen it.
  void update(const CaptionTrack& track, Time now);
  // Once the track is complete, at the run's end: the rest.
  void finish(const CaptionTrack& track, Time end);

 private:
  struct Piece {
    std::size_t caption;
    Time start;
    Time end = kNever;  // still shown
  };
  void per_caption(const CaptionTrack& track, Time now);
  void per_stretch(const CaptionTrack& track, Time now);

  Kind kind_;
  Cue cue_;
  std::vector<Piece> pieces_;  // per caption: in the order of their starts
  std::size_t seen_ = 0;       // captions of the track looked at
  std::vector<std::size_t> stretch_;  // per stretch: what is shown since stretch_start_
  Time stretch_start_ = 0;
};

}  // namespace vpc
