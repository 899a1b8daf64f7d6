/*
 * Wraps the C library's stream calls so that a failure comes back as words and success as nothing,
 * or as the bytes read. Each wrapper clears errno first, so a reason left by some earlier call is
 * not reported as its own. The stream stays the caller's except in close_file, which ends it.
 */
#include "host/util/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace vpc {

namespace {

// errno as the call that failed left it; set to 0 before that call.
std::string system_reason(const char* otherwise = "the write failed") {
  const int error = errno;
  return error ? std::strerror(error) : otherwise;
}

}  // namespace

Result<std::string> read_rest(std::FILE* f, std::size_t most) {
  std::string bytes;
  char block[64 * 1024];
  errno = 0;
  while (bytes.size() < most) {
    // For 100000 bytes the requests are 65536, then 34464 if the first was filled.
    const std::size_t n = std::fread(block, 1, std::min(sizeof block, most - bytes.size()), f);
    if (n == 0) break;
    bytes.append(block, n);
  }
  // A count of 0 means end or error; on an error the bytes already gathered are dropped.
  if (std::ferror(f)) return Failure{system_reason("the read failed")};
  return bytes;
}

Problem write_bytes(std::FILE* f, const void* bytes, std::size_t n) {
  errno = 0;
  if (n != 0 && std::fwrite(bytes, 1, n, f) != n) return system_reason();
  return std::nullopt;
}

Problem seek_to(std::FILE* f, long at) {
  errno = 0;
  if (std::fseek(f, at, SEEK_SET) != 0) return system_reason();
  return std::nullopt;
}

Problem seek_to_end(std::FILE* f) {
  errno = 0;
  if (std::fseek(f, 0, SEEK_END) != 0) return system_reason();
  return std::nullopt;
}

Problem flush_file(std::FILE* f) {
  errno = 0;
  if (std::fflush(f) != 0) return system_reason();
  return std::nullopt;
}

Problem flush_standard_output() {
  errno = 0;
  // The error flag outlasts the write that set it, so an earlier loss shows even when this flush
  // succeeds.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return system_reason();
  return std::nullopt;
}

Problem write_standard_output(const std::string& text) {
  if (auto problem = write_bytes(stdout, text.data(), text.size())) return problem;
  return flush_standard_output();
}

Problem close_file(std::FILE* f) {
  errno = 0;
  if (std::fclose(f) != 0) return system_reason();
  return std::nullopt;
}

}  // namespace vpc
