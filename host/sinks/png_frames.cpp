/*
 * Counts each refresh, picks the graphics frames to keep, and converts, overlays and writes each
 * as a PNG. The first failure stops all later writing, while the count goes on.
 */
#include "host/sinks/png_frames.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "host/util/paths.h"
#include "host/util/port_files.h"
#include "host/video/frame.h"
#include "pc/devices/mouse_driver.h"

namespace vpc {

PngFrames::PngFrames(std::string folder, int every, const MouseDriver* mouse, OutputFailure on_failure)
    : folder_(std::move(folder)), every_(every), mouse_(mouse), on_failure_(std::move(on_failure)) {}

void PngFrames::fail(const std::string& what) {
  broken_ = true;
  if (on_failure_) on_failure_(what);
}

// The number is taken before any return, so text mode frames use up numbers too. With `every_` 3,
// frames 0, 3 and 6 are written, changed or not.
void PngFrames::frame(const Vga& vga, Time) {
  const std::uint64_t frame = frames_++;
  if (broken_ || vga.mode != VideoMode::graphics) return;
  const bool changed = change_.changed(vga);
  if (every_ > 0 ? frame % every_ == 0 : changed) write(vga, frame);
}

void PngFrames::finish(Time) {
  // Clearing the list makes a second finish harmless.
  if (written_ == 0) remove_made_folders(made_);
  made_.clear();
}

void PngFrames::write(const Vga& vga, std::uint64_t frame) {
  if (!folder_made_) {
    std::error_code ec;
    std::filesystem::create_directories(path_from_utf8(folder_), ec);
    if (ec) return fail("cannot make the frames folder " + folder_ + ": " + ec.message());
    folder_made_ = true;
  }
  rgb_.resize(kScreenPixels);
  convert_frame(vga, rgb_.data());
  if (mouse_) mouse_->draw_cursor(rgb_.data());
  // 6 characters, up to 20 digits, 4 for the ending and the null make 31.
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06" PRIu64 ".png", frame);
  const std::string path = folder_ + path_separator() + name;
  if (auto problem = write_png(path, rgb_.data(), kScreenWidth, kScreenHeight)) {
    return fail("cannot write " + path + ": " + *problem);
  }
  ++written_;
}

}  // namespace vpc
