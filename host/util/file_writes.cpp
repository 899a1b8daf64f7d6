/*
 * Writes, moves, flushes and closes a stream, each step giving nothing on success or the system's
 * reason, taken from an errno cleared just before the call.
 */
#include "host/util/file_writes.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace vpc {

namespace {

// errno as the call that failed left it; set to 0 before that call.
std::string system_reason() {
  const int error = errno;
  return error ? std::strerror(error) : "the write failed";
}

}  // namespace

Problem write_bytes(std::FILE* f, const void* bytes, std::size_t n) {
  errno = 0;
  // A short count is a failure though part of the bytes may be written.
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

Problem close_file(std::FILE* f) {
  errno = 0;
  // Closing writes out what is still buffered, so a full disk may show only here.
  if (std::fclose(f) != 0) return system_reason();
  return std::nullopt;
}

}  // namespace vpc
