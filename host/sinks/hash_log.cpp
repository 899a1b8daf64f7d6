#include "host/sinks/hash_log.h"

#include <cinttypes>
#include <filesystem>

#include "host/util/file_io.h"
#include "host/util/port_files.h"
#include "host/video/frame.h"

namespace vpc {

HashLog::HashLog(std::string path, OutputFailure on_failure)
    : path_(std::move(path)), on_failure_(std::move(on_failure)) {}

HashLog::~HashLog() {
  flush();
  if (log_) std::fclose(log_);
}

void HashLog::fail(const std::string& why) {
  if (broken_) return;
  broken_ = true;
  if (on_failure_) on_failure_("cannot write " + path_ + ": " + why);
}

void HashLog::frame(const Vga& vga, Time t) {
  const std::uint64_t frame = frames_++;
  if (broken_) return;
  if (!log_) {
    const auto file = open_output_file(path_);
    if (!file) return fail(file.why());
    log_ = *file;
    // Unbuffered, a line a write: whatever stops the run, the log ends
    // with a whole line, and nothing of a line that failed waits in a
    // buffer to be written later.
    std::setvbuf(log_, nullptr, _IONBF, 0);
  }
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%" PRIu64 " %" PRId64 " %016" PRIx64 "\n", frame, t / kMicrosecond,
                              frame_hash(vga));
  if (auto problem = write_bytes(log_, line, static_cast<std::size_t>(n))) {
    // The part of the line that did fit (a full disk) is taken away again.
    std::error_code ec;
    std::filesystem::resize_file(path_from_utf8(path_), whole_, ec);
    return fail(*problem);
  }
  whole_ += static_cast<std::uintmax_t>(n);
}

// Everything so far on disk (the program may be replaced next).
void HashLog::flush() {
  if (!log_ || broken_) return;
  if (auto problem = flush_file(log_)) fail(*problem);
}

}  // namespace vpc
