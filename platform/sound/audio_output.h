// Where the mixed sound goes: SDL's audio device (real clock), a WAV file
// (virtual clock), or nowhere.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vpc {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void play(const std::vector<std::int16_t>& stereo) = 0;
  virtual void finish() {}
  virtual std::string where() const = 0;
};

class WavOutput : public AudioOutput {
 public:
  // Nothing when the file cannot be written.
  static std::unique_ptr<WavOutput> open(const std::string& path, int rate);
  ~WavOutput() override;
  void play(const std::vector<std::int16_t>& stereo) override;
  void finish() override;
  std::string where() const override { return path_; }

 private:
  WavOutput(std::FILE* f, std::string path, int rate);
  void write_header();
  std::FILE* f_;
  std::string path_;
  int rate_;
  std::uint64_t samples_ = 0;
};

class SdlAudioOutput : public AudioOutput {
 public:
  // Nothing when no audio device opens; `error` says why.
  static std::unique_ptr<SdlAudioOutput> open(int rate, std::string& error);
  ~SdlAudioOutput() override;
  void play(const std::vector<std::int16_t>& stereo) override;
  std::string where() const override { return "the sound device"; }

 private:
  explicit SdlAudioOutput(std::uint32_t device, int rate);
  std::uint32_t device_;
  std::uint32_t max_queued_bytes_;
};

}  // namespace vpc
