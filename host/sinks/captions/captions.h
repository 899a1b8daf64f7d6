// The captions of one run: the track of what the programs show, the
// translation asked for, and the file they go to at the end.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/sinks/captions/caption_cues.h"
#include "host/sinks/captions/caption_options.h"
#include "host/sinks/captions/caption_table.h"
#include "host/sinks/captions/caption_track.h"

namespace vpc {

class Recording;

// One of the screens: it follows every refresh.
class Captions : public Frontend {
 public:
  // Nothing, and `error` says why, when the translation cannot be read.
  static std::unique_ptr<Captions> make(const CaptionOptions& options, std::string& error);

  CaptionTrack& track() { return track_; }
  const CaptionTrack& track() const { return track_; }

  // Whether a translation was asked for, and its ISO 639-2 code.
  bool translated() const { return translation_ != nullptr; }
  std::string language() const { return language_; }
  // A caption in the language asked for (the programs' own without one).
  std::string text(const std::string& original) const;
  // The newest `most` captions on the screen now, in that language, the
  // newest last.
  std::vector<std::string> showing(std::size_t most = 3) const;

  void show_frame(const Vga& vga, Time t) override;

  // The languages of a recording's subtitle streams: the programs' own,
  // then the translation (English when none was asked for).
  std::vector<std::string> recording_languages() const;
  // Hands the captions to `recording`'s streams, in those languages: one
  // cue a caption where cues may overlap, else one a stretch of time.
  void record_into(Recording* recording, bool overlapping);

  // The run ended at `end`: the captions are complete and the file, if
  // one was asked for, written. Nothing, or one line on why it was not.
  std::optional<std::string> complete(Time end);

 private:
  explicit Captions(CaptionOptions options);
  const CaptionTable& recording_table() const { return translation_ ? *translation_ : CaptionTable::english(); }

  CaptionOptions options_;
  CaptionTrack track_;
  std::optional<CaptionTable> own_table_;
  const CaptionTable* translation_ = nullptr;
  std::string language_ = "kor";
  Recording* recording_ = nullptr;
  std::unique_ptr<CaptionCues> cues_;
};

}  // namespace vpc
