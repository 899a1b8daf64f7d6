// Where the mixed sound goes: SDL's audio device (real clock), a WAV file
// (virtual clock), or nowhere. Both are made when the first sound comes:
// a run that plays nothing opens no device and writes no file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vpc {

// Told once when an output cannot go on; the line says why.
using OutputFailure = std::function<void(const std::string&)>;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void play(const std::vector<std::int16_t>& stereo) = 0;
  virtual void finish() {}
  virtual std::string where() const = 0;
};

class WavOutput : public AudioOutput {
 public:
  // A RIFF header counts at most this many bytes of sound.
  static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

  // The file is made, with its folders, at the first sample.
  WavOutput(std::string path, int rate, OutputFailure on_failure);
  // Made now; nothing when the file cannot be written.
  static std::unique_ptr<WavOutput> open(const std::string& path, int rate);
  ~WavOutput() override;
  void play(const std::vector<std::int16_t>& stereo) override;
  // The header made right; the file stays open for more.
  void finish() override;
  std::string where() const override { return path_; }
  bool failed() const { return failed_; }
  void set_max_data_bytes(std::uint64_t n) { max_data_bytes_ = n; }  // tests: the 4 GiB limit made small

 private:
  bool create();
  void write_header();
  void fail(const std::string& why);
  std::FILE* f_ = nullptr;
  std::string path_;
  int rate_;
  OutputFailure on_failure_;
  std::uint64_t samples_ = 0;
  std::uint64_t max_data_bytes_ = kMaxDataBytes;
  bool failed_ = false;
};

class SdlAudioOutput : public AudioOutput {
 public:
  // The device opens at the first sound that is not silence; `on_stall`
  // is told when that took the host a while, `notice` when no device opens.
  SdlAudioOutput(int rate, std::function<void()> on_stall, std::function<void(const std::string&)> notice);
  ~SdlAudioOutput() override;
  void play(const std::vector<std::int16_t>& stereo) override;
  std::string where() const override { return "the sound device"; }

 private:
  bool open_device();
  int rate_;
  std::function<void()> on_stall_;
  std::function<void(const std::string&)> notice_;
  std::uint32_t device_ = 0;
  bool tried_ = false;
  std::uint32_t max_queued_bytes_;
};

}  // namespace vpc
