// No window: frames go to PNG files and a hash log, as the run asks.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontend/frontend.h"

namespace vpc {

class MouseDriver;

struct HeadlessOptions {
  std::string frames_dir;  // PNG frames; empty: none
  int frame_every = 0;     // 0: each frame that differs from the one before
  std::string hash_log;    // one line per displayed frame; empty: none
};

class HeadlessFrontend : public Frontend {
 public:
  HeadlessFrontend(HeadlessOptions options, const MouseDriver* mouse = nullptr);
  ~HeadlessFrontend() override;

  void show_frame(const Vga& vga, Time t) override;
  void finish() override;
  void release() override { finish(); }

  std::uint64_t frames_seen() const { return frames_; }
  std::uint64_t frames_written() const { return written_; }
  const HeadlessOptions& options() const { return options_; }

 private:
  HeadlessOptions options_;
  const MouseDriver* mouse_;
  std::FILE* log_ = nullptr;
  std::uint64_t frames_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t last_hash_ = 0;
  bool have_last_ = false;
  std::vector<std::uint32_t> rgb_;
};

}  // namespace vpc
