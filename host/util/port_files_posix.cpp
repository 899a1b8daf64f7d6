#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/util/port_files.h"

namespace vpc {

std::FILE* open_output_file(const std::string& path) { return std::fopen(path.c_str(), "wbe"); }

const char* null_device() { return "/dev/null"; }

bool is_absolute_path(std::string_view path) { return !path.empty() && path[0] == '/'; }

int write_access_error(const std::string& path, bool folder) {
  return ::access(path.c_str(), folder ? W_OK | X_OK : W_OK) == 0 ? 0 : errno;
}

std::filesystem::path path_from_utf8(const std::string& path) { return path; }
std::string utf8_from_path(const std::filesystem::path& path) { return path.string(); }

void binary_standard_streams() {}

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, since those below are open.
    const int opened = ::open(null_device(), fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened > fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace vpc
