/*
 * Frames are numbered and, as the options ask, logged by hash and saved as PNG pictures.
 * show_frame decides what is wanted and hands it to log_frame and write_frame, which prepare their
 * file or folder on first use. A failure in either sets broken_, and later frames are then only
 * counted.
 */
#include "host/sinks/headless.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>

#include "pc/devices/mouse_driver.h"
#include "host/video/frame.h"
#include "host/util/paths.h"
#include "pc/machine.h"

namespace vpc {

HeadlessFrontend::HeadlessFrontend(HeadlessOptions options, const MouseDriver* mouse, Machine* machine)
    : options_(std::move(options)), mouse_(mouse), machine_(machine) {}

HeadlessFrontend::~HeadlessFrontend() {
  // Flushing before the close lets a late write error still reach machine_, which must therefore
  // outlive this object.
  finish();
  if (log_) std::fclose(log_);
}

void HeadlessFrontend::failed(const std::string& what) {
  broken_ = true;
  if (machine_) machine_->fail(what);
}

void HeadlessFrontend::log_frame(std::uint64_t frame, Time t, std::uint64_t hash) {
  if (!log_) {
    if (auto problem = make_parent_folders(options_.hash_log)) return failed("cannot write " + options_.hash_log + ": " + *problem);
    log_ = std::fopen(options_.hash_log.c_str(), "we");  // not handed to a program started later
    if (!log_) return failed("cannot write " + options_.hash_log + ": " + std::strerror(errno));
  }
  if (std::fprintf(log_, "%" PRIu64 " %" PRId64 " %016" PRIx64 "\n", frame, t / kMicrosecond, hash) < 0) {
    failed("cannot write " + options_.hash_log + ": " + std::strerror(errno));
  }
}

void HeadlessFrontend::write_frame(const Vga& vga, std::uint64_t frame) {
  if (!frames_dir_made_) {
    std::error_code ec;
    std::filesystem::create_directories(options_.frames_dir, ec);
    if (ec) return failed("cannot make the frames folder " + options_.frames_dir + ": " + ec.message());
    frames_dir_made_ = true;
  }
  rgb_.resize(kScreenPixels);
  convert_frame(vga, rgb_.data());
  // The cursor is drawn on the RGB copy, while the hash comes from vga alone, so a cursor move by
  // itself does not make a frame count as changed.
  if (mouse_) mouse_->draw_cursor(rgb_.data());
  char name[32];
  // Frame 42 becomes "/frame-000042.png"; the padding keeps names in frame order up to 999999.
  std::snprintf(name, sizeof name, "/frame-%06" PRIu64 ".png", frame);
  if (!write_png(options_.frames_dir + name, rgb_.data(), kScreenWidth, kScreenHeight)) {
    return failed("cannot write " + options_.frames_dir + name);
  }
  ++written_;
}

void HeadlessFrontend::show_frame(const Vga& vga, Time t) {
  const std::uint64_t frame = frames_++;
  if (broken_ || (options_.hash_log.empty() && options_.frames_dir.empty())) return;
  const std::uint64_t hash = frame_hash(vga);
  if (!options_.hash_log.empty()) log_frame(frame, t, hash);
  // broken_ is tested again because log_frame may just have failed. Frames outside graphics mode
  // leave last_hash_ alone, so the same picture coming back after them is not a change.
  if (options_.frames_dir.empty() || vga.mode != VideoMode::graphics || broken_) return;
  // With frame_every at 10, frames 0, 10 and 20 qualify; at 0, the first graphics frame does, then
  // those whose hash differs from the graphics frame before.
  const bool wanted = options_.frame_every > 0 ? frame % options_.frame_every == 0 : !have_last_ || hash != last_hash_;
  last_hash_ = hash;
  have_last_ = true;
  if (wanted) write_frame(vga, frame);
}

// Everything so far on disk (the program may be replaced next).
void HeadlessFrontend::finish() {
  if (log_ && std::fflush(log_) != 0 && !broken_) failed("cannot write " + options_.hash_log + ": " + std::strerror(errno));
}

}  // namespace vpc
