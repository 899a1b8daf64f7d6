// The FM card's register stream as a VGM file (version 1.51, one YM3812
// at 3579545 Hz): every write the card received, in order, with waits in
// 44100ths of a second of machine time between them. The same run gives
// the same bytes. A name ending in .vgz is written gzip-compressed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

class VgmLog {
 public:
  static constexpr std::uint32_t kVersion = 0x151;
  static constexpr std::uint32_t kChipClock = 3579545;
  static constexpr int kSampleRate = 44100;

  // "" when the name ends in .vgm or .vgz; else one line saying why.
  static std::string check(const std::string& path);

  explicit VgmLog(std::string path) : path_(std::move(path)) {}
  void write(Time t, std::uint8_t reg, std::uint8_t value) { writes_.push_back({t, reg, value}); }
  // Writes the file, with its folders; "" or one line saying why not.
  std::string finish(Time end);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<OplRegisterWrite> writes_;
};

}  // namespace vpc
