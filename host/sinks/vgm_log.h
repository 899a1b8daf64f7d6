// The FM card's register stream as a VGM file (version 1.51, one YM3812
// at 3579545 Hz): every write the card received, in order, with waits in
// 44100ths of a second of machine time between them. The same run gives
// the same bytes. A name ending in .vgz is written gzip-compressed.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/sinks/sink.h"
#include "pc/core/time.h"

namespace vpc {

struct OplRegisterWrite {
  Time t;
  std::uint8_t reg;
  std::uint8_t value;
};

// The file's bytes for `writes` (in machine-time order), the run ending at
// `end`; uncompressed.
std::vector<std::uint8_t> vgm_file(const std::vector<OplRegisterWrite>& writes, Time end);

class VgmLog : public Sink {
 public:
  static constexpr std::uint32_t kVersion = 0x151;
  static constexpr std::uint32_t kChipClock = 3579545;
  static constexpr int kSampleRate = 44100;

  // Nothing when the name ends in .vgm or .vgz; else one line saying why.
  static std::optional<std::string> check(const std::string& path);

  // The file is written, with its folders, when the run is over; a
  // failure is told once.
  explicit VgmLog(std::string path, OutputFailure on_failure = nullptr)
      : path_(std::move(path)), on_failure_(std::move(on_failure)) {}
  void write(Time t, std::uint8_t reg, std::uint8_t value) { writes_.push_back({t, reg, value}); }
  // Writes the file now; "" or one line saying why not.
  std::string write_file(Time end);
  const std::string& path() const { return path_; }

  void opl_written(Time t, std::uint8_t reg, std::uint8_t value) override { write(t, reg, value); }
  void frame(const Vga&, Time t) override { seen_ = std::max(seen_, t); }
  void sound(const std::vector<std::int16_t>&, int, Time t) override { seen_ = std::max(seen_, t); }
  void release() override { finish(seen_); }  // the program is replaced: its time so far
  void finish(Time end) override;

 private:
  std::string path_;
  OutputFailure on_failure_;
  std::vector<OplRegisterWrite> writes_;
  Time seen_ = 0;  // the latest machine time the run showed
  bool finished_ = false;
};

}  // namespace vpc
