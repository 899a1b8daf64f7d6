// Where the mixed sound goes: SDL's audio device (real clock), a WAV file
// (virtual clock), or nowhere. Both are made when the first sound comes:
// a run that plays nothing opens no device and writes no file.
#pragma once
#include <atomic>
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
  virtual int rate() const = 0;  // frames a second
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
  int rate() const override { return rate_; }
  bool failed() const { return failed_; }
  void set_max_data_bytes(std::uint64_t n) { max_data_bytes_ = n; }  // tests: the 4 GiB limit made small

 private:
  bool create();
  void write_header();
  void fail(const std::string& why);
  void write_samples(const std::int16_t* stereo, std::size_t count);
  std::FILE* f_ = nullptr;
  std::vector<std::int16_t> held_;  // the last few milliseconds, faded at the end
  std::vector<std::uint8_t> bytes_;  // what goes to the file next
  static constexpr std::size_t kWriteBlock = 64 * 1024;
  std::string path_;
  int rate_;
  OutputFailure on_failure_;
  std::uint64_t samples_ = 0;
  std::uint64_t max_data_bytes_ = kMaxDataBytes;
  bool failed_ = false;
};

class SdlAudioOutput : public AudioOutput {
 public:
  // The device opens when the mixer first has a sound for it
  // (open_for_sound); `on_stall` is told when that took the host a while,
  // `notice` when no device opens.
  // It plays at its own rate (`rate` is asked for), so SDL converts nothing.
  SdlAudioOutput(int rate, std::function<void()> on_stall, std::function<void(const std::string&)> notice);
  ~SdlAudioOutput() override;
  void play(const std::vector<std::int16_t>& stereo) override;
  std::string where() const override { return "the sound device"; }
  int rate() const override { return rate_; }  // the device's once it is open
  // Opens the device if that was not tried yet; its rate, or 0 without one.
  int open_for_sound();
  // Frames of what play() was given that the device has taken from the
  // queue so far (to measure latency).
  std::uint64_t frames_played() const;

 private:
  bool open_device();
  int rate_;
  std::function<void()> on_stall_;
  std::function<void(const std::string&)> notice_;
  std::uint32_t device_ = 0;
  bool tried_ = false;
  std::uint32_t lead_bytes_ = 0;
  std::uint32_t max_queued_bytes_ = 0;
  std::atomic<std::uint64_t> stream_frames_ = 0;  // given to play() so far
};

}  // namespace vpc
