/*
 * Turns a path into the file's whole text or a reason, checking the kind of file before opening
 * it, since opening a pipe can already block.
 */
#include "host/util/bounded_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/util/file_io.h"
#include "host/util/port_files.h"

namespace vpc {

Result<std::string> read_bounded_file(const std::string& path, std::size_t most) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = path_from_utf8(path);
  const fs::file_status st = fs::status(p, ec);
  if (ec) return Failure{ec.value() == ENOENT ? std::string(std::strerror(ENOENT)) : ec.message()};
  if (fs::is_directory(st)) return Failure{"it is a folder, not a file"};
  if (!fs::is_regular_file(st)) return Failure{"it is a device or a pipe, not a file"};
  const auto file = open_input_file(path);
  if (!file) return Failure{file.why()};
  // One byte beyond the limit tells too long from just full: with 1048576 allowed, 1048577 bytes
  // read are refused and 1048576 pass.
  auto text = read_rest(*file, most + 1);
  std::fclose(*file);
  if (!text) return text;
  if (text->size() > most) return Failure{"it is longer than " + std::to_string(most >> 20) + " MiB"};
  return text;
}

std::string_view without_byte_order_mark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  // substr stops at the text's end, so an empty or shorter text comes back unchanged.
  if (text.substr(0, kMark.size()) == kMark) text.remove_prefix(kMark.size());
  return text;
}

}  // namespace vpc
