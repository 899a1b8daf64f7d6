/*
 * Opens files and answers questions about paths with plain POSIX calls, passing failures on as
 * errno values or as their text. The write check tries the real operation: a probe is made and
 * unlinked where nothing stands, and an existing plain file is opened without being truncated.
 * Path text goes through unchanged in both directions.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/util/port_files.h"

namespace vpc {

Result<std::FILE*> open_output_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wbe");
  if (!f) return Failure{std::strerror(errno)};
  return f;
}
Result<std::FILE*> open_input_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rbe");
  if (!f) return Failure{std::strerror(errno)};
  return f;
}

const char* null_device() { return "/dev/null"; }

const char* path_separator() { return "/"; }

bool is_absolute_path(std::string_view path) { return !path.empty() && path[0] == '/'; }

namespace {

// Made where nothing is, and removed again.
int probe_new_file(const std::string& path) {
  // O_EXCL fails when anything already has this name, so the unlink below is reached only after
  // this call made the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(path.c_str());
  return 0;
}

}  // namespace

int write_access_error(const std::string& path, bool folder) {
  // The process id keeps two running programs from colliding on one probe name: process 42
  // checking /tmp makes /tmp/.qz-probe-42.
  if (folder) return probe_new_file(path + "/.qz-probe-" + std::to_string(::getpid()));
  struct stat st{};
  // ENOENT also comes when the parent folder is missing; the probe then fails with ENOENT too, and
  // that is returned.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? probe_new_file(path) : errno;
  // A device or a pipe is not opened: a pipe without a reader would wait.
  if (!S_ISREG(st.st_mode)) return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);  // not emptied
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

std::optional<FileIdentity> file_identity(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // stat follows symbolic links, so a link gets the identity of its target.
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      S_ISREG(st.st_mode), S_ISDIR(st.st_mode)};
}

bool same_file_name(const std::string& a, const std::string& b) { return a == b; }

std::filesystem::path path_from_utf8(const std::string& path) { return path; }
std::string utf8_from_path(const std::filesystem::path& path) { return path.string(); }

void binary_standard_streams() {}

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, since those below are open.
    const int opened = ::open(null_device(), fd == 0 ? O_RDONLY : O_WRONLY);
    // An equal number means the null device already landed where it belongs, and closing it would
    // open the gap again.
    if (opened > fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace vpc
