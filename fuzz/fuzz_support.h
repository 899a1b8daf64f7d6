// What the fuzz targets share: the input as a file (the loaders read
// files), a fresh virtual PC on the virtual clock for each input, and
// libFuzzer's FuzzedDataProvider for the parameters a target takes from
// the front of its input.
#pragma once
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/video/pages.h"
#include "pc/machine.h"
#include "pc/program_run.h"
#include "host/audio/audio_output.h"

inline const char* input_file(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/qz-fuzz-" + std::to_string(::getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path.c_str();
}
inline const char* input_file(const std::vector<std::uint8_t>& bytes) {
  return input_file(bytes.data(), bytes.size());
}

// The machine the engine's calls go to while the object lives, reporting
// to `host`, with the engine's pages (the VGA stays in its power-on mode:
// setting 13h costs more than most inputs).
class FuzzPc {
 public:
  explicit FuzzPc(vpc::Host* host = nullptr) : run{machine, host} { pages_init(); }
  ~FuzzPc() { pages_free(); }
  FuzzPc(const FuzzPc&) = delete;
  FuzzPc& operator=(const FuzzPc&) = delete;

  // Machine time passing as in a program's busy wait.
  void run_for(vpc::Time t) {
    const vpc::Time end = machine.now() + t;
    while (machine.now() < end) machine.idle();
  }

  vpc::Machine machine{vpc::ClockMode::virtual_time};
  vpc::ProgramRun run;
};

// Sound that goes nowhere at 48000 Hz: the mixer still renders and
// resamples every block.
class NullAudio : public vpc::AudioOutput {
 public:
  int rate() const override { return 48000; }
  void play(const std::vector<std::int16_t>& stereo) override { frames += stereo.size() / 2; }
  std::string where() const override { return "nowhere"; }
  std::size_t frames = 0;
};
