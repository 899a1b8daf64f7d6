#include "host/sinks/hash_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "host/util/port_files.h"
#include "host/video/frame.h"
#include "pc/machine.h"

namespace vpc {

HashLog::HashLog(std::string path, Machine* machine) : path_(std::move(path)), machine_(machine) {}

HashLog::~HashLog() {
  flush();
  if (log_) std::fclose(log_);
}

void HashLog::failed(const std::string& why) {
  broken_ = true;
  if (machine_) machine_->fail("cannot write " + path_ + ": " + why);
}

void HashLog::frame(const Vga& vga, Time t) {
  const std::uint64_t frame = frames_++;
  if (broken_) return;
  if (!log_) {
    log_ = open_output_file(path_);
    if (!log_) return failed(std::strerror(errno));
    // A line at a time: whatever stops the run, the log ends with a whole line.
    std::setvbuf(log_, nullptr, _IOLBF, BUFSIZ);
  }
  if (std::fprintf(log_, "%" PRIu64 " %" PRId64 " %016" PRIx64 "\n", frame, t / kMicrosecond, frame_hash(vga)) < 0) {
    failed(std::strerror(errno));
  }
}

// Everything so far on disk (the program may be replaced next).
void HashLog::flush() {
  if (log_ && std::fflush(log_) != 0 && !broken_) failed(std::strerror(errno));
}

}  // namespace vpc
