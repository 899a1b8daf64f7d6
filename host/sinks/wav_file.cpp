#include "host/audio/fade_out.h"
#include "host/sinks/wav_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/util/file_io.h"
#include "host/util/port_files.h"

namespace vpc {

WavOutput::WavOutput(std::string path, int rate, OutputFailure on_failure)
    : path_(std::move(path)), rate_(rate), on_failure_(std::move(on_failure)) {}

Result<std::unique_ptr<WavOutput>> WavOutput::open(const std::string& path, int rate) {
  auto wav = std::make_unique<WavOutput>(path, rate, nullptr);
  if (auto problem = wav->create()) return Failure{*problem};
  return wav;
}

WavOutput::~WavOutput() {
  finish();
  if (f_) std::fclose(f_);
}

Problem WavOutput::fail(const std::string& why) {
  if (failure_) return failure_;
  failure_ = "cannot write " + path_ + ": " + why;
  if (on_failure_) on_failure_(*failure_);
  keep_what_is_whole();
  return failure_;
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

Problem WavOutput::create() {
  const auto file = open_output_file(path_);
  if (!file) return fail(file.why());
  f_ = *file;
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

Problem WavOutput::write_header() {
  counted_ = samples_;
  const auto h = header(samples_ * 2);
  Problem problem = seek_to(f_, 0);
  if (!problem) problem = write_bytes(f_, h.data(), h.size());
  if (!problem) problem = seek_to_end(f_);
  return problem ? fail(*problem) : std::nullopt;
}

// The last few milliseconds wait, to be faded if they turn out the last.
Problem WavOutput::play(const std::vector<std::int16_t>& stereo) {
  if (failure_ || stereo.empty()) return failure_;
  if (!f_) {
    if (auto problem = create()) return problem;
  }
  held_.insert(held_.end(), stereo.begin(), stereo.end());
  const std::size_t keep = 2 * fade_out_frames(rate_);
  if (held_.size() <= keep) return std::nullopt;
  auto problem = write_samples(held_.data(), held_.size() - keep);
  held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(keep));
  return problem;
}

Problem WavOutput::write_samples(const std::int16_t* stereo, std::size_t count) {
  if (failure_ || count == 0) return failure_;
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
  if (auto problem = write_bytes(f_, bytes.data(), bytes.size())) return fail(*problem);
  samples_ += n;
  if (n < count) {
    if (auto problem = write_header()) return problem;
    return fail("the file is full (a WAV file holds at most 4 GiB of sound)");
  }
  if (samples_ - counted_ >= static_cast<std::uint64_t>(rate_) * 2) {
    // Once a second of sound the header counts it, with the sound on the
    // disk before it: a run that is killed leaves a file that plays up to
    // a second before its end.
    if (auto problem = flush_file(f_)) return fail(*problem);
    if (auto problem = write_header()) return problem;
    if (auto problem = flush_file(f_)) return fail(*problem);
  }
  return std::nullopt;
}

Problem WavOutput::finish() {
  if (!f_) return failure_;
  fade_out(held_.data(), held_.size() / 2);
  auto problem = write_samples(held_.data(), held_.size());
  held_.clear();
  if (problem) return problem;
  if (auto header_problem = write_header()) return header_problem;
  if (auto flushed = flush_file(f_)) return fail(*flushed);
  return std::nullopt;
}

}  // namespace vpc
