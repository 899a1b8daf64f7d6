// Frames to files: PNG pictures and a hash log, as the run asks. Files are
// made when the first frame is to be written, so a run that never shows a
// frame leaves nothing behind; a write that fails ends the run.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/video/frontend.h"

namespace vpc {

class Machine;
class MouseDriver;

struct HeadlessOptions {
  std::string frames_dir;  // PNG frames; empty: none
  int frame_every = 0;     // 0: each frame that differs from the one before
  std::string hash_log;    // one line per displayed frame; empty: none
};

class HeadlessFrontend : public Frontend {
 public:
  // Write failures go to `machine` (nothing: they are only counted).
  HeadlessFrontend(HeadlessOptions options, const MouseDriver* mouse = nullptr, Machine* machine = nullptr);
  ~HeadlessFrontend() override;

  void show_frame(const Vga& vga, Time t) override;
  void finish() override;
  void release() override { finish(); }

  std::uint64_t frames_seen() const { return frames_; }
  std::uint64_t frames_written() const { return written_; }
  const HeadlessOptions& options() const { return options_; }

 private:
  void log_frame(std::uint64_t frame, Time t, std::uint64_t hash);
  void write_frame(const Vga& vga, std::uint64_t frame);
  void failed(const std::string& what);

  HeadlessOptions options_;
  const MouseDriver* mouse_;
  Machine* machine_;
  std::FILE* log_ = nullptr;
  bool frames_dir_made_ = false;
  bool broken_ = false;  // an output failed: nothing more is written
  std::uint64_t frames_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t last_hash_ = 0;
  bool have_last_ = false;
  std::vector<std::uint32_t> rgb_;
};

}  // namespace vpc
