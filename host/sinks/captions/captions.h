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

// One of the run's sinks: it follows every refresh and every text line.
class Captions : public Sink {
 public:
  // Nothing, and `error` says why, when the translation cannot be read.
  // A file that cannot be written goes to `failed`, once.
  static std::unique_ptr<Captions> make(const CaptionOptions& options, OutputFailure failed, std::string& error);

  // A caption in the language asked for (the programs' own without one).
  std::string text(const std::string& original) const;
  // The caption frame shown now.
  CaptionView now() const;
  const CaptionFrames& frames() const { return frames_; }

  void frame(const Vga& vga, Time t) override;
  bool wants_text() const override { return true; }
  void text_drawn(const TextDrawn& line) override { track_.line_drawn(line); }
  void release() override;  // the program is being replaced: the file is written
  void finish(Time end) override;  // the captions are complete and the file closed

  // The languages of a recording's subtitle streams: the programs' own,
  // then the translation (English when none was asked for).
  std::vector<std::string> recording_languages() const;
  // Hands the caption frames to `recording`'s streams, in those languages.
  void record_into(Recording* recording) { recording_ = recording; }


 private:
  Captions(CaptionOptions options, OutputFailure failed);
  const CaptionTable& recording_table() const { return translation_ ? *translation_ : CaptionTable::english(); }
  void cue(const CaptionFrame& frame, Time start, Time end);
  void said(std::optional<std::string> problem);

  CaptionOptions options_;
  OutputFailure failed_;
  CaptionTrack track_;
  CaptionFrames frames_;
  CaptionCues cues_{[this](const CaptionFrame& f, Time start, Time end) { cue(f, start, end); }};
  std::unique_ptr<CaptionFile> file_;
  std::optional<std::string> problem_;  // the first output failure
  std::optional<CaptionTable> own_table_;
  const CaptionTable* translation_ = nullptr;
  std::string language_ = "kor";
  Recording* recording_ = nullptr;
  bool completed_ = false;
};

}  // namespace vpc
