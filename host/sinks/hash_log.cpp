#include "host/sinks/hash_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>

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
    // Unbuffered, a line a write: whatever stops the run, the log ends
    // with a whole line, and nothing of a line that failed waits in a
    // buffer to be written later.
    std::setvbuf(log_, nullptr, _IONBF, 0);
  }
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%" PRIu64 " %" PRId64 " %016" PRIx64 "\n", frame, t / kMicrosecond,
                              frame_hash(vga));
  if (std::fwrite(line, 1, static_cast<std::size_t>(n), log_) != static_cast<std::size_t>(n)) {
    const int error = errno;
    // The part of the line that did fit (a full disk) is taken away again.
    std::error_code ec;
    std::filesystem::resize_file(path_from_utf8(path_), whole_, ec);
    failed(std::strerror(error));
    return;
  }
  whole_ += static_cast<std::uintmax_t>(n);
}

// Everything so far on disk (the program may be replaced next).
void HashLog::flush() {
  if (log_ && std::fflush(log_) != 0 && !broken_) failed(std::strerror(errno));
}

}  // namespace vpc
