#include "host/sinks/vgm_log.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "host/util/file_io.h"
#include "host/util/port_files.h"

namespace vpc {

namespace {

constexpr std::size_t kHeaderSize = 0x80;  // through the loop modifier, 1.51's last field
constexpr std::uint8_t kEndCommand = 0x66;

std::uint64_t sample_at(Time t) {
  // The product is taken in 128 bits so that a long run's time cannot overflow it. Each time is
  // converted from zero, rounding down, so rounding errors do not add up over many waits.
  return static_cast<std::uint64_t>(static_cast<__int128>(t < 0 ? 0 : t) * VgmLog::kSampleRate / kSecond);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The shortest run of wait commands for n samples.
void wait(std::vector<std::uint8_t>& b, std::uint64_t n) {
  while (n > 0) {
    if (n <= 16) {
      b.push_back(static_cast<std::uint8_t>(0x70 + n - 1));
      return;
    }
    // A wait of 70000 becomes 65535 and then 4465, each as 0x61 with the low byte first; one of 16
    // is the single byte 0x7F.
    const auto step = static_cast<std::uint16_t>(std::min<std::uint64_t>(n, 0xFFFF));
    if (step == 735 || step == 882) {
      b.push_back(step == 735 ? 0x62 : 0x63);
    } else {
      b.insert(b.end(), {0x61, static_cast<std::uint8_t>(step), static_cast<std::uint8_t>(step >> 8)});
    }
    n -= step;
  }
}

// The header of a stream of `size` bytes (header included) that plays
// `samples` samples.
std::vector<std::uint8_t> vgm_header(std::uint64_t size, std::uint64_t samples) {
  std::vector<std::uint8_t> b(kHeaderSize, 0);
  std::memcpy(b.data(), "Vgm ", 4);
  put32(b, 0x04, static_cast<std::uint32_t>(size - 4));  // the end of the file, from this field
  put32(b, 0x08, VgmLog::kVersion);
  put32(b, 0x18, static_cast<std::uint32_t>(samples));
  put32(b, 0x34, kHeaderSize - 0x34);  // the data's offset, from this field
  put32(b, 0x50, VgmLog::kChipClock);  // YM3812
  return b;
}

std::string extension_of(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

void VgmCommands::add(const OplRegisterWrite& w) {
  const std::uint64_t s = std::max(samples_, sample_at(w.t));
  wait(bytes_, s - samples_);
  samples_ = s;
  bytes_.insert(bytes_.end(), {0x5A, w.reg, w.value});
}

void VgmCommands::end(Time end) {
  const std::uint64_t total = std::max(samples_, sample_at(end));
  wait(bytes_, total - samples_);
  samples_ = total;
  bytes_.push_back(kEndCommand);
}

std::vector<std::uint8_t> vgm_file(const std::vector<OplRegisterWrite>& writes, Time end) {
  VgmCommands commands;
  for (const OplRegisterWrite& w : writes) commands.add(w);
  commands.end(end);
  std::vector<std::uint8_t> b = vgm_header(kHeaderSize + commands.bytes().size(), commands.samples());
  b.insert(b.end(), commands.bytes().begin(), commands.bytes().end());
  return b;
}

Problem VgmLog::check(const std::string& path) {
  const std::string ext = extension_of(path);
  if (ext == ".vgz" && !gzip_available()) return "cannot log to " + path + ": this build writes no .vgz (use .vgm)";
  if (ext == ".vgm" || ext == ".vgz") return std::nullopt;
  return "cannot log to " + path + ": the name must end in .vgm or .vgz";
}

VgmLog::VgmLog(std::string path, OutputFailure on_failure)
    : path_(std::move(path)), on_failure_(std::move(on_failure)), gzipped_(extension_of(path_) == ".vgz") {}

VgmLog::~VgmLog() {
  if (f_) std::fclose(f_);
}

void VgmLog::write(Time t, std::uint8_t reg, std::uint8_t value) {
  commands_.add({t, reg, value});
  seen(t);
}

// Once a second of machine time the commands so far go to the disk.
void VgmLog::seen(Time t) {
  seen_ = std::max(seen_, t);
  if (seen_ < next_put_ || finished_ || failure_) return;
  next_put_ = seen_ + kSecond;
  put_on_disk(false);
}

void VgmLog::finish(Time end) {
  if (finished_) return;
  end_file(end);  // a failure is told as it happens
}

Problem VgmLog::end_file(Time end) {
  finished_ = true;
  if (failure_) return failure_;
  commands_.end(std::max(end, seen_));
  return put_on_disk(true);
}

Problem VgmLog::failed(const std::string& why) {
  if (!failure_) {
    failure_ = "cannot write " + path_ + ": " + why;
    if (on_failure_) on_failure_(*failure_);
  }
  return failure_;
}

Problem VgmLog::write_at(long at, const std::vector<std::uint8_t>& bytes) {
  Problem problem = seek_to(f_, at);
  if (!problem) problem = write_bytes(f_, bytes.data(), bytes.size());
  if (!problem) problem = flush_file(f_);
  return problem;
}

// A file that is whole from the start: the header of an empty stream, and
// (plain) the end command after it.
Problem VgmLog::open_file() {
  const auto file = open_output_file(path_);
  if (!file) return failed(file.why());
  f_ = *file;
  stream_size_ = kHeaderSize;
  std::vector<std::uint8_t> start = vgm_header(kHeaderSize + (gzipped_ ? 0 : 1), 0);
  if (gzipped_) {
    start = gzip_stored(start);
    gzip_ = std::make_unique<GzipStream>();
    if (start.empty()) return failed("cannot compress");
  } else {
    start.push_back(kEndCommand);
  }
  if (auto why = write_at(0, start)) return failed(*why);
  file_size_ = static_cast<long>(start.size());
  header_size_ = gzipped_ ? start.size() : kHeaderSize;
  return std::nullopt;
}

Problem VgmLog::put_on_disk(bool last) {
  if (failure_) return failure_;
  if (!f_) {
    if (auto problem = open_file()) return problem;
  }
  std::vector<std::uint8_t>& commands = commands_.bytes();
  std::vector<std::uint8_t> out;
  long at = file_size_;
  if (gzipped_) {
    if (!gzip_->add(commands.data(), commands.size(), out, true, last)) return failed("cannot compress");
  } else {
    out = commands;  // over the end command that stood last
    if (!last) out.push_back(kEndCommand);
    at = file_size_ - 1;
  }
  if (auto why = write_at(at, out)) {
    // The file as it was: the part that did not fit taken away, and the
    // end command where the new part began to overwrite it.
    std::error_code ec;
    std::filesystem::resize_file(path_from_utf8(path_), static_cast<std::uintmax_t>(file_size_), ec);
    if (!gzipped_) write_at(file_size_ - 1, {kEndCommand});
    return failed(*why);
  }
  file_size_ = at + static_cast<long>(out.size());
  stream_size_ += commands.size();
  commands.clear();
  // The header counts what is now on the disk, written after it.
  std::vector<std::uint8_t> header = vgm_header(gzipped_ ? stream_size_ : file_size_, commands_.samples());
  if (gzipped_) {
    header = gzip_stored(header);
    if (header.size() != header_size_) return failed("cannot compress");
  }
  if (auto why = write_at(0, header)) return failed(*why);
  return std::nullopt;
}

}  // namespace vpc
