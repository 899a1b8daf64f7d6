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
#include "host/sinks/sink.h"
#include "host/video/caption_lines.h"

namespace vpc {

class Recording;

// One of the run's sinks: it follows every refresh and every text line.
class Captions : public Sink {
 public:
  // Nothing, and `error` says why, when the translation cannot be read.
  // A file that cannot be written at the end goes to `failed`.
  static std::unique_ptr<Captions> make(const CaptionOptions& options, OutputFailure failed, std::string& error);

  // A caption in the language asked for (the programs' own without one).
  std::string text(const std::string& original) const;
  // The captions on the screen now, first shown first.
  std::vector<CaptionLine> showing() const;

  void frame(const Vga& vga, Time t) override;
  bool wants_text() const override { return true; }
  void text_drawn(const TextDrawn& line) override { track_.line_drawn(line); }
  void release() override;  // the program is being replaced: the file is written
  void finish(Time end) override;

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
  Captions(CaptionOptions options, OutputFailure failed);
  const CaptionTable& recording_table() const { return translation_ ? *translation_ : CaptionTable::english(); }

  CaptionOptions options_;
  OutputFailure failed_;
  CaptionTrack track_;
  std::optional<CaptionTable> own_table_;
  const CaptionTable* translation_ = nullptr;
  std::string language_ = "kor";
  Recording* recording_ = nullptr;
  bool completed_ = false;
  std::unique_ptr<CaptionCues> cues_;
};

}  // namespace vpc
