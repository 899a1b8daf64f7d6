#include "host/util/bounded_read.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/util/port_files.h"

namespace vpc {

Result<std::string> read_bounded_file(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = path_from_utf8(path);
  const fs::file_status st = fs::status(p, ec);
  if (ec) return Failure{ec.value() == ENOENT ? std::string(std::strerror(ENOENT)) : ec.message()};
  if (fs::is_directory(st)) return Failure{"it is a folder, not a file"};
  if (!fs::is_regular_file(st)) return Failure{"it is a device or a pipe, not a file"};
  std::ifstream in(p, std::ios::binary);
  if (!in) return Failure{std::strerror(errno)};
  std::string text(kMaxReadBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad() || (!in && !in.eof())) return Failure{std::strerror(errno ? errno : EIO)};
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxReadBytes) return Failure{"it is longer than 1 MiB"};
  return text;
}

std::string_view without_byte_order_mark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (text.substr(0, kMark.size()) == kMark) text.remove_prefix(kMark.size());
  return text;
}

}  // namespace vpc
