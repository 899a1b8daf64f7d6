#include "host/sinks/vgm_log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "host/sinks/gzip.h"

namespace vpc {

namespace {

constexpr std::size_t kHeaderSize = 0x80;  // through the loop modifier, 1.51's last field

std::uint64_t sample_at(Time t) {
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
    const auto step = static_cast<std::uint16_t>(std::min<std::uint64_t>(n, 0xFFFF));
    if (step == 735 || step == 882) {
      b.push_back(step == 735 ? 0x62 : 0x63);
    } else {
      b.insert(b.end(), {0x61, static_cast<std::uint8_t>(step), static_cast<std::uint8_t>(step >> 8)});
    }
    n -= step;
  }
}

std::string extension_of(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

std::vector<std::uint8_t> vgm_file(const std::vector<OplRegisterWrite>& writes, Time end) {
  std::vector<std::uint8_t> b(kHeaderSize, 0);
  std::memcpy(b.data(), "Vgm ", 4);
  put32(b, 0x08, VgmLog::kVersion);
  put32(b, 0x34, kHeaderSize - 0x34);  // the data's offset, from this field
  put32(b, 0x50, VgmLog::kChipClock);  // YM3812
  std::uint64_t at = 0;
  for (const OplRegisterWrite& w : writes) {
    const std::uint64_t s = std::max(at, sample_at(w.t));
    wait(b, s - at);
    at = s;
    b.insert(b.end(), {0x5A, w.reg, w.value});
  }
  const std::uint64_t total = std::max(at, sample_at(end));
  wait(b, total - at);
  b.push_back(0x66);
  put32(b, 0x04, static_cast<std::uint32_t>(b.size() - 4));
  put32(b, 0x18, static_cast<std::uint32_t>(total));
  return b;
}

std::optional<std::string> VgmLog::check(const std::string& path) {
  const std::string ext = extension_of(path);
  if (ext == ".vgm" || ext == ".vgz") return std::nullopt;
  return "cannot log to " + path + ": the name must end in .vgm or .vgz";
}

void VgmLog::finish(Time end) {
  if (finished_) return;
  finished_ = true;
  if (std::string problem = write_file(end); !problem.empty() && on_failure_) on_failure_(problem);
}

std::string VgmLog::write_file(Time end) {
  std::vector<std::uint8_t> bytes = vgm_file(writes_, end);
  if (extension_of(path_) == ".vgz") {
    std::vector<std::uint8_t> packed;
    if (!gzip_bytes(bytes, packed)) return "cannot compress " + path_;
    bytes = std::move(packed);
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path_.c_str(), "wbe"), std::fclose);
  if (!f) return "cannot write " + path_ + ": " + std::strerror(errno);
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fflush(f.get()) != 0) {
    return "cannot write " + path_ + ": " + std::strerror(errno);
  }
  return "";
}

}  // namespace vpc
