// Files as the host has them: outputs opened in binary mode (the same
// bytes on every host, no CR LF) and kept from programs started later,
// the null device, what makes a path absolute, and whether a file or
// folder can be written.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/util/problem.h"

namespace vpc {

// Made or emptied for writing, or the system's reason why it cannot be.
Result<std::FILE*> open_output_file(const std::string& path);
// Opened for reading, binary, and kept from programs started later; or
// the system's reason why it cannot be.
Result<std::FILE*> open_input_file(const std::string& path);
// The host's null device: /dev/null, or NUL on Windows.
const char* null_device();
// What the host writes between a folder and a name: /, or \ on Windows,
// where the paths the user typed are made absolute with it, so a message
// shows one kind.
const char* path_separator();
// An absolute path: /x on POSIX; C:\x, C:/x or \\server\share on Windows.
bool is_absolute_path(std::string_view path);
// 0 when a file can be written at `path` (a folder: into it), else an
// errno value: tried by doing it, as far as that changes nothing there (a
// file that is not there is made and removed again, one that is there
// opened without being emptied, a folder gets a probe file made and
// removed), since as root every permission check passes even where no
// file can be made (/proc) and only making one finds a name too long.
int write_access_error(const std::string& path, bool folder);

// Which file a path names, when it is there: two names of one file (a
// link, another spelling of the folder) have one identity.
struct FileIdentity {
  std::uint64_t device = 0;  // the volume
  std::uint64_t file = 0;    // the inode, or Windows's file ID
  bool regular = false;      // a plain file (not a folder, device or pipe)
  bool folder = false;
  bool operator==(const FileIdentity& o) const { return device == o.device && file == o.file; }
};
std::optional<FileIdentity> file_identity(const std::string& path);
// Whether two names in one folder name one file, for files not there yet:
// byte for byte on POSIX; on Windows in any case, as its file systems find
// a file (they keep the case a name was made with, and take any).
bool same_file_name(const std::string& a, const std::string& b);
// A path in the programs' text (UTF-8) and back: the same bytes on POSIX;
// on Windows UTF-16 in between, whatever the code page.
std::filesystem::path path_from_utf8(const std::string& path);
std::string utf8_from_path(const std::filesystem::path& path);
// Standard output and error write their bytes as they stand.
void binary_standard_streams();
// Standard input, output and error that the process was started without
// are opened on the null device, before anything else is opened: a file
// opened later would otherwise take descriptor 1 and get the program's
// standard output in its middle. What would go to a closed output is
// dropped, as the user asked by closing it.
void open_closed_standard_descriptors();

}  // namespace vpc
