// Files as the host has them: outputs opened in binary mode (the same
// bytes on every host, no CR LF) and kept from programs started later,
// the null device, what makes a path absolute, and whether a file or
// folder can be written.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vpc {

// Made or emptied for writing; nullptr with errno set when it cannot be.
std::FILE* open_output_file(const std::string& path);
// The host's null device: /dev/null, or NUL on Windows.
const char* null_device();
// An absolute path: /x on POSIX; C:\x, C:/x or \\server\share on Windows.
bool is_absolute_path(std::string_view path);
// 0 when the file (or folder, for files in it) may be written there, else
// an errno value.
int write_access_error(const std::string& path, bool folder);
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
