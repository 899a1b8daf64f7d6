// The FM card's register stream as a VGM file (version 1.51, one YM3812
// at 3579545 Hz): every write the card received, in order, with waits in
// 44100ths of a second of machine time between them. The same run gives
// the same bytes. A name ending in .vgz is written gzip-compressed.
//
// The file is written as the run goes, each second of machine time, so a
// run that is killed leaves a file that plays up to a second before its
// end, and only the last second's commands are held in memory. A .vgm's
// header counts what is on the disk, at most a second behind; a .vgz
// keeps its header in a small stored member of its own in front, brought
// up to date the same way. A write that fails (a full disk) cuts the file
// back to the last second that was whole.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/sinks/gzip.h"
#include "host/sinks/sink.h"
#include "host/util/problem.h"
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

// The command stream as it is made: the bytes since they were last taken,
// and the samples they and those before them take.
class VgmCommands {
 public:
  void add(const OplRegisterWrite& w);
  // The waits up to `end` and the end command.
  void end(Time end);
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::uint64_t samples() const { return samples_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t samples_ = 0;
};

class VgmLog : public Sink {
 public:
  static constexpr std::uint32_t kVersion = 0x151;
  static constexpr std::uint32_t kChipClock = 3579545;
  static constexpr int kSampleRate = 44100;

  // Nothing when the name ends in .vgm or .vgz (and this build can
  // compress); else one line saying why.
  static Problem check(const std::string& path);

  // The file is made at the first second's writes, or at the end; a
  // failure is told once.
  explicit VgmLog(std::string path, OutputFailure on_failure = nullptr);
  ~VgmLog() override;
  void write(Time t, std::uint8_t reg, std::uint8_t value);
  // The file ended at machine time `end`, its header final; nothing, or
  // one line on why it is not.
  Problem end_file(Time end);
  const std::string& path() const { return path_; }

  void opl_written(Time t, std::uint8_t reg, std::uint8_t value) override { write(t, reg, value); }
  void frame(const Vga&, Time t) override { seen(t); }
  void sound(const std::vector<std::int16_t>&, int, Time t) override { seen(t); }
  void release() override { finish(seen_); }  // the program is replaced: its time so far
  void finish(Time end) override;

 private:
  void seen(Time t);
  // What the commands hold, onto the disk behind the header that counts
  // it; `last`: with the end command, the file then complete.
  Problem put_on_disk(bool last);
  Problem open_file();
  Problem write_at(long at, const std::vector<std::uint8_t>& bytes);
  Problem failed(const std::string& why);

  std::string path_;
  OutputFailure on_failure_;
  bool gzipped_;
  VgmCommands commands_;
  std::FILE* f_ = nullptr;
  std::unique_ptr<GzipStream> gzip_;
  std::uint64_t stream_size_ = 0;  // the uncompressed bytes on the disk, header included
  long file_size_ = 0;             // the file's bytes that are whole
  std::size_t header_size_ = 0;    // what the header takes in the file (a .vgz: its stored member)
  Problem failure_;                // the first; nothing is written after it
  Time seen_ = 0;                  // the latest machine time the run showed
  Time next_put_ = kSecond;
  bool finished_ = false;
};

}  // namespace vpc
