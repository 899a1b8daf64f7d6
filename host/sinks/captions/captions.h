// The captions of one run: the track of what the programs show, the
// caption frames made of it, the translation asked for, and the outputs
// that show the frames (a subtitle file, a recording's streams) cue by cue.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/sinks/captions/caption_cues.h"
#include "host/sinks/captions/caption_file.h"
#include "host/sinks/captions/caption_frames.h"
#include "host/sinks/captions/caption_options.h"
#include "host/sinks/captions/caption_table.h"
#include "host/sinks/captions/caption_track.h"
#include "host/sinks/sink.h"
#include "host/video/caption_lines.h"

namespace vpc {

class Recording;

// What the programs draw: their edition's language (ISO 639-2) and, for an
// edition other than the Korean original, its lines each with the
// original's line they stand for.
struct CaptionEdition {
  std::string language = "kor";
  CaptionTable to_original;
};

// One of the run's sinks: it follows every refresh and every text line.
class Captions : public Sink {
 public:
  // The sink, or why not when the translation cannot be read. A file
  // that cannot be written goes to `failed`, once.
  static Result<std::unique_ptr<Captions>> make(const CaptionOptions& options, CaptionEdition edition,
                                                OutputFailure failed);

  // A caption in the language asked for (without one, as drawn).
  std::string text(const std::string& drawn) const;
  // The caption frame shown now.
  CaptionView now() const;
  const CaptionFrames& frames() const { return frames_; }

  void frame(const Vga& vga, Time t) override;
  bool wants_text() const override { return true; }
  void text_drawn(const TextDrawn& line) override { track_.line_drawn(line); }
  void release() override;  // the program is being replaced: the file is written
  void finish(Time end) override;  // the captions are complete and the file closed

  // The languages of a recording's subtitle streams: the one drawn, then
  // the captions' (when that is the one drawn: English beside the Korean
  // original, the Korean original beside the English edition).
  std::vector<std::string> recording_languages() const;
  // Hands the caption frames to `recording`'s streams, in those languages.
  void record_into(Recording* recording) { recording_ = recording; }

 private:
  Captions(const CaptionOptions& options, CaptionEdition edition, OutputFailure failed);
  // A drawn line in `language`: as drawn in the edition's own, else the
  // original's line, translated unless Korean is asked for.
  std::string in_language(const std::string& drawn, const std::string& language) const;
  const CaptionTable& translation() const { return own_table_ ? *own_table_ : CaptionTable::english(); }
  std::string second_language() const;
  void cue(const CaptionFrame& frame, Time start, Time end);
  void said(Problem problem);

  OutputFailure failed_;
  CaptionTrack track_;
  CaptionFrames frames_;
  CaptionCues cues_{[this](const CaptionFrame& f, Time start, Time end) { cue(f, start, end); }};
  std::unique_ptr<CaptionFile> file_;  // none once it failed
  CaptionEdition edition_;
  std::optional<CaptionTable> own_table_;  // --caption-table: the original's lines translated
  std::string language_;                   // the captions', ISO 639-2
  Recording* recording_ = nullptr;
  bool completed_ = false;
};

}  // namespace vpc
