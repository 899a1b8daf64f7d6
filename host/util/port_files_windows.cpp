#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "host/util/port_files.h"
#include "host/util/port_text.h"

namespace vpc {

// "N": not inherited by a program started later.
std::FILE* open_output_file(const std::string& path) { return _wfopen(wide_from_utf8(path).c_str(), L"wbN"); }

const char* null_device() { return "NUL"; }

bool is_absolute_path(std::string_view path) {
  const auto slash = [](char c) { return c == '/' || c == '\\'; };
  if (path.size() >= 2 && slash(path[0]) && slash(path[1])) return true;  // \\server\share
  return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
         slash(path[2]);
}

int write_access_error(const std::string& path, bool folder) {
  const DWORD attributes = GetFileAttributesW(wide_from_utf8(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ENOENT;
  // A folder's read-only mark does not keep files out of it.
  if (!folder && (attributes & FILE_ATTRIBUTE_READONLY)) return EACCES;
  return 0;
}

std::filesystem::path path_from_utf8(const std::string& path) { return wide_from_utf8(path); }
std::string utf8_from_path(const std::filesystem::path& path) { return utf8_from_wide(path.wstring()); }

void open_closed_standard_descriptors() {
  FILE* const streams[] = {stdin, stdout, stderr};
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    // A console program started without the handle: the C runtime's
    // descriptor and its stream both go to NUL.
    const int opened = _open(null_device(), fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened > fd) {
      _dup2(opened, fd);
      _close(opened);
    }
    if (_fileno(streams[fd]) < 0) std::freopen(null_device(), fd == 0 ? "r" : "w", streams[fd]);
  }
}

void binary_standard_streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);  // the programs' text is UTF-8
}

}  // namespace vpc
