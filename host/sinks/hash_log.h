// One line per displayed frame (70 a second): its number, its machine time
// in microseconds and the hash of what it showed. The file is made at the
// first line and holds whole lines only, however the run ends; a write
// that fails (a full disk) is taken back to the last whole line and ends
// the run.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/sinks/sink.h"

namespace vpc {

class HashLog : public Sink {
 public:
  // A write that fails is told to `on_failure`, once (nothing: it only
  // stops the log).
  HashLog(std::string path, OutputFailure on_failure);
  ~HashLog() override;

  void frame(const Vga& vga, Time t) override;
  bool wants_last_frame() const override { return true; }
  void release() override { flush(); }
  void finish(Time) override { flush(); }

 private:
  void flush();
  void fail(const std::string& why);

  std::string path_;
  OutputFailure on_failure_;
  std::FILE* log_ = nullptr;
  bool broken_ = false;  // told; nothing is written after it
  std::uint64_t frames_ = 0;
  std::uintmax_t whole_ = 0;  // the bytes of the whole lines written
};

}  // namespace vpc
