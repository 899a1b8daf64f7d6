// The sound to a WAV file: 16-bit stereo at the mixer's rate, the file made
// at the first sample, its header right whenever it is
// finished (at the run's end or before a program takes this one's place).
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/sinks/sink.h"
#include "host/util/problem.h"

namespace vpc {

class WavOutput : public Sink {
 public:
  // A RIFF header counts at most this many bytes of sound.
  static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

  // The file is made at the first sample.
  WavOutput(std::string path, int rate, OutputFailure on_failure);
  // Made now, or why the file cannot be written.
  static Result<std::unique_ptr<WavOutput>> open(const std::string& path, int rate);
  ~WavOutput() override;
  // Nothing, or the first write that failed (now or before).
  Problem play(const std::vector<std::int16_t>& stereo);
  // The header made right; the file stays open for more. Nothing, or the
  // first write that failed (now or before).
  Problem finish();
  const std::string& where() const { return path_; }
  int rate() const { return rate_; }

  void sound(const std::vector<std::int16_t>& stereo, int, Time) override { play(stereo); }
  // A file is written in blocks of about this much sound.
  Time sound_interval() const override { return kSecond / 8; }
  int sound_rate() const override { return rate_; }
  void release() override { finish(); }
  void finish(Time) override { finish(); }
  void set_max_data_bytes(std::uint64_t n) { max_data_bytes_ = n; }  // tests: the 4 GiB limit made small

 private:
  static constexpr std::size_t kHeaderBytes = 44;
  Problem create();
  std::array<std::uint8_t, kHeaderBytes> header(std::uint64_t data_bytes) const;
  Problem write_header();  // on a failure the file is closed whole
  void keep_what_is_whole();
  Problem fail(const std::string& why);
  Problem write_samples(const std::int16_t* stereo, std::size_t count);
  std::FILE* f_ = nullptr;
  std::vector<std::int16_t> held_;   // the last few milliseconds, faded at the end
  std::vector<std::uint8_t> bytes_;  // what goes to the file next
  static constexpr std::size_t kWriteBlock = 64 * 1024;
  std::string path_;
  int rate_;
  OutputFailure on_failure_;
  std::uint64_t samples_ = 0;
  std::uint64_t counted_ = 0;  // the samples the header on disk counts
  std::uint64_t max_data_bytes_ = kMaxDataBytes;
  Problem failure_;  // the first; nothing is written after it
};

}  // namespace vpc
