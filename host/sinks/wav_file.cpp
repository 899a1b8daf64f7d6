#include "host/audio/fade_out.h"
#include "host/sinks/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/util/port_files.h"

namespace vpc {

WavOutput::WavOutput(std::string path, int rate, OutputFailure on_failure)
    : path_(std::move(path)), rate_(rate), on_failure_(std::move(on_failure)) {}

std::unique_ptr<WavOutput> WavOutput::open(const std::string& path, int rate) {
  auto wav = std::make_unique<WavOutput>(path, rate, nullptr);
  if (!wav->create()) return nullptr;
  return wav;
}

WavOutput::~WavOutput() {
  finish();
  if (f_) std::fclose(f_);
}

void WavOutput::fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  if (on_failure_) on_failure_("cannot write " + path_ + ": " + why);
  keep_what_is_whole();
}

// After a failed write (a full disk) the file holds what fit, and what the
// stream's buffer still held may or may not get there: the stream is
// closed first, then the file cut to its whole frames and the header
// made to count exactly those.
void WavOutput::keep_what_is_whole() {
  if (!f_) return;
  std::fclose(f_);
  f_ = nullptr;
  std::error_code ec;
  const std::filesystem::path path = path_from_utf8(path_);
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size < kHeaderBytes) return;
  const std::uint64_t data = std::min<std::uint64_t>((size - kHeaderBytes) / 4 * 4, max_data_bytes_ / 4 * 4);
  std::filesystem::resize_file(path, kHeaderBytes + data, ec);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  const auto h = header(data);
  file.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
}

bool WavOutput::create() {
  f_ = open_output_file(path_);
  if (!f_) {
    fail(std::strerror(errno));
    return false;
  }
  std::setvbuf(f_, nullptr, _IOFBF, kWriteBlock);  // a write every third of a second, not at every refresh
  return write_header();
}

std::array<std::uint8_t, WavOutput::kHeaderBytes> WavOutput::header(std::uint64_t data_bytes) const {
  const auto data = static_cast<std::uint32_t>(data_bytes);
  std::array<std::uint8_t, kHeaderBytes> h{};
  auto u32 = [&h](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto u16 = [&h](int at, std::uint16_t v) {
    h[at] = static_cast<std::uint8_t>(v);
    h[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::memcpy(h.data(), "RIFF", 4);
  u32(4, 36 + data);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  u32(16, 16);
  u16(20, 1);  // PCM
  u16(22, 2);  // stereo
  u32(24, static_cast<std::uint32_t>(rate_));
  u32(28, static_cast<std::uint32_t>(rate_) * 4);
  u16(32, 4);
  u16(34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  u32(40, data);
  return h;
}

bool WavOutput::write_header() {
  counted_ = samples_;
  const auto h = header(samples_ * 2);
  if (std::fseek(f_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), f_) != h.size() ||
      std::fseek(f_, 0, SEEK_END) != 0) {
    fail(std::strerror(errno));
    return false;
  }
  return true;
}

// The last few milliseconds wait, to be faded if they turn out the last.
void WavOutput::play(const std::vector<std::int16_t>& stereo) {
  if (failed_ || stereo.empty()) return;
  if (!f_ && !create()) return;
  held_.insert(held_.end(), stereo.begin(), stereo.end());
  const std::size_t keep = 2 * fade_out_frames(rate_);
  if (held_.size() <= keep) return;
  write_samples(held_.data(), held_.size() - keep);
  held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(keep));
}

void WavOutput::write_samples(const std::int16_t* stereo, std::size_t count) {
  if (failed_ || count == 0) return;
  // Past what a RIFF header can count the file would lie about its length:
  // it ends there, whole.
  const std::uint64_t room = (max_data_bytes_ - samples_ * 2) / 4 * 2;  // whole stereo frames, in samples
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, room));
  std::vector<std::uint8_t>& bytes = bytes_;  // little-endian whatever the host
  bytes.resize(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::uint16_t>(stereo[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(v);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) {
    fail(std::strerror(errno));
    return;
  }
  samples_ += n;
  if (n < count) {
    write_header();
    fail("the file is full (a WAV file holds at most 4 GiB of sound)");
  } else if (samples_ - counted_ >= static_cast<std::uint64_t>(rate_) * 2) {
    // Once a second of sound the header counts it, with the sound on the
    // disk before it: a run that is killed leaves a file that plays up to
    // a second before its end.
    if (std::fflush(f_) != 0) return fail(std::strerror(errno));
    if (write_header() && std::fflush(f_) != 0) fail(std::strerror(errno));
  }
}

void WavOutput::finish() {
  if (!f_) return;
  fade_out(held_.data(), held_.size() / 2);
  write_samples(held_.data(), held_.size());
  held_.clear();
  if (f_ && write_header() && std::fflush(f_) != 0) fail(std::strerror(errno));
}

}  // namespace vpc
