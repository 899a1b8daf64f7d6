/*
 * Numbers each frame shown, logs its hash and, in graphics mode, writes the chosen ones as PNG
 * files. The hash of one call is kept for the next, to tell a changed picture from a repeated one.
 */
#include "platform/frontend/headless.h"

#include <sys/stat.h>

#include <cinttypes>

#include "platform/devices/mouse_driver.h"
#include "platform/frontend/frame.h"

namespace vpc {

HeadlessFrontend::HeadlessFrontend(HeadlessOptions options, const MouseDriver* mouse)
    : options_(std::move(options)), mouse_(mouse) {
  if (!options_.frames_dir.empty()) ::mkdir(options_.frames_dir.c_str(), 0777);
  if (!options_.hash_log.empty()) log_ = std::fopen(options_.hash_log.c_str(), "w");
  rgb_.resize(kScreenPixels);
}

HeadlessFrontend::~HeadlessFrontend() {
  if (log_) std::fclose(log_);
}

void HeadlessFrontend::show_frame(const Vga& vga, Time t) {
  // Counted before the early returns, so log lines and file names carry the same number.
  const std::uint64_t frame = frames_++;
  if (!log_ && options_.frames_dir.empty()) return;
  const std::uint64_t hash = frame_hash(vga);
  if (log_) std::fprintf(log_, "%" PRIu64 " %" PRId64 " %016" PRIx64 "\n", frame, t / kMicrosecond, hash);
  if (options_.frames_dir.empty() || vga.mode != VideoMode::graphics) return;
  // Text-mode frames have returned by now, so a picture is compared with the last graphics frame.
  // With frame_every 3, frames 0, 3 and 6 qualify.
  const bool wanted = options_.frame_every > 0 ? frame % options_.frame_every == 0 : !have_last_ || hash != last_hash_;
  last_hash_ = hash;
  have_last_ = true;
  if (!wanted) return;
  convert_frame(vga, rgb_.data());
  if (mouse_) mouse_->draw_cursor(rgb_.data());
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06" PRIu64 ".png", frame);
  if (write_png(options_.frames_dir + name, rgb_.data(), kScreenWidth, kScreenHeight)) ++written_;
}

void HeadlessFrontend::finish() {
  if (log_) std::fflush(log_);
}

}  // namespace vpc
