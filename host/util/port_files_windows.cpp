#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "host/util/port_files.h"
#include "host/util/port_text.h"

namespace vpc {

// "N": not inherited by a program started later.
Result<std::FILE*> open_output_file(const std::string& path) {
  std::FILE* f = _wfopen(wide_from_utf8(path).c_str(), L"wbN");
  if (!f) return Failure{std::strerror(errno)};
  return f;
}
Result<std::FILE*> open_input_file(const std::string& path) {
  std::FILE* f = _wfopen(wide_from_utf8(path).c_str(), L"rbN");
  if (!f) return Failure{std::strerror(errno)};
  return f;
}

const char* null_device() { return "NUL"; }

const char* path_separator() { return "\\"; }

bool is_absolute_path(std::string_view path) {
  const auto slash = [](char c) { return c == '/' || c == '\\'; };
  if (path.size() >= 2 && slash(path[0]) && slash(path[1])) return true;  // \\server\share
  return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
         slash(path[2]);
}

namespace {

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return ENAMETOOLONG;
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    default: return EIO;
  }
}

// Opened as asked, and closed again (a new file goes with its handle).
int probe(const std::string& path, DWORD creation, DWORD flags) {
  const HANDLE h = CreateFileW(wide_from_utf8(path).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, creation, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return errno_of(GetLastError());
  CloseHandle(h);
  return 0;
}

}  // namespace

int write_access_error(const std::string& path, bool folder) {
  if (folder) {
    return probe(path + "\\.qz-probe-" + std::to_string(GetCurrentProcessId()), CREATE_NEW,
                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  }
  const DWORD attributes = GetFileAttributesW(wide_from_utf8(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return probe(path, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  }
  return probe(path, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);  // not emptied
}

std::optional<FileIdentity> file_identity(const std::string& path) {
  const HANDLE h = CreateFileW(wide_from_utf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);  // folders too
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  if (!known) return FileIdentity{};  // a device such as NUL: no file ID, never the same file as another
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                      type == FILE_TYPE_DISK && !folder, folder};
}

// Windows's own case folding, letter by letter as NTFS does it (no
// locale's rules), so ä and Ä are one name too.
bool same_file_name(const std::string& a, const std::string& b) {
  const std::wstring wa = wide_from_utf8(a), wb = wide_from_utf8(b);
  return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()), TRUE) ==
         CSTR_EQUAL;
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
