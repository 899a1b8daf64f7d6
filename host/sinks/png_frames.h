// The displayed frames as PNG files, frame-NNNNNN.png by refresh number:
// each frame that differs from the one before, or every Nth. Text mode is
// not drawn. The folder is made with its parents at the first frame; a
// write that fails ends the run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/sinks/sink.h"
#include "host/video/screen_change.h"

namespace vpc {

class MouseDriver;

class PngFrames : public Sink {
 public:
  // `every` 0: each frame that changed. The pointer of `mouse` is drawn
  // in (none: no pointer); a failure is told to `on_failure`, once.
  PngFrames(std::string folder, int every, const MouseDriver* mouse, OutputFailure on_failure);

  void frame(const Vga& vga, Time t) override;
  bool wants_last_frame() const override { return true; }
  // Folders made for the run (outermost first): a run that writes no
  // frame takes them away again when it finishes.
  void take_away_if_empty(std::vector<std::string> made) { made_ = std::move(made); }
  void finish(Time) override;
  std::uint64_t frames_written() const { return written_; }
  const std::string& folder() const { return folder_; }

 private:
  void write(const Vga& vga, std::uint64_t frame);
  void fail(const std::string& what);

  std::string folder_;
  int every_;
  const MouseDriver* mouse_;
  OutputFailure on_failure_;
  bool folder_made_ = false;
  bool broken_ = false;
  std::uint64_t frames_ = 0;
  std::uint64_t written_ = 0;
  ScreenChange change_;
  std::vector<std::uint32_t> rgb_;
  std::vector<std::string> made_;
};

}  // namespace vpc
