// What the PC needs of the system it runs on and only the host can give:
// the DOS program's files and the programs it starts, the console's
// standard output, a place for notes, the wall clock, sleeping and the
// time of day (through WallClock). host/ implements it for POSIX, Windows and the page; the PC
// itself calls no file, environment, stream or clock function.
//
// The defaults are a system with none of these: no file or folder, no
// program to start, a console and notes that go nowhere, and the clock of
// no host (see WallClock).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/core/wall_clock.h"

namespace vpc {

// A file opened for reading. Reads never go past its end.
class HostFile {
 public:
  virtual ~HostFile() = default;
  virtual std::size_t read(void* buffer, std::size_t n) = 0;  // bytes read
  virtual bool seek(std::int64_t offset) = 0;                 // from the start
  virtual std::int64_t length() = 0;                          // -1 when unknown
};

enum class EntryKind { none, file, folder, other };  // other: a device, a pipe, ...

// Where DOS looks for a program that is not in the current folder, and
// how the host names programs: `folders` are tried in order (PATH),
// each name with `suffixes` added in order; a name holding one of
// `folder_marks` is looked for only where it says.
struct ProgramSearch {
  std::vector<std::string> folders;
  std::vector<std::string> suffixes{""};
  std::string folder_marks = "/";
};

class HostSystem : public WallClock {
 public:
  // Paths are the host's, with '/' between their parts (a host that also
  // takes '\' sees only '/').
  virtual EntryKind entry_kind(const std::string& /*path*/) const { return EntryKind::none; }
  // The names in a folder ("": the current one), without "." and "..".
  virtual std::vector<std::string> folder_entries(const std::string& /*folder*/) const { return {}; }
  // Read-only and binary, and not handed to a program started later;
  // nothing when it cannot be opened.
  virtual std::unique_ptr<HostFile> open_file(const std::string& /*path*/) { return nullptr; }
  // How many characters at the start of `path` name a root: "/" on POSIX,
  // "C:/" as well on Windows; 0 for a relative path.
  virtual std::size_t root_length(std::string_view path) const { return !path.empty() && path[0] == '/' ? 1 : 0; }
  virtual ProgramSearch program_search() const { return {}; }
  // The DOS console's standard output, bytes as they stand.
  virtual void console_write(std::string_view /*text*/) {}
  // A line for the user (the host puts the program's name in front).
  virtual void say(const std::string& /*line*/) {}
};

// The system of a machine that has no host, and of DOS while no machine is
// current (a tool's loaders): one with nothing in it, unless a tool or a
// test that reads files without a host gives it the host's own.
HostSystem& fallback_system();
void set_fallback_system(HostSystem* system);  // nothing: the empty one again

}  // namespace vpc
