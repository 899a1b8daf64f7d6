/*
 * Turns DOS names into host paths and reads files through the host's system. dos_resolve() walks a
 * name one component at a time, and both dos_find_first() and DosFile::open() build on it,
 * accepting regular files only. The system is looked up at each use, so the current machine
 * decides which files are seen.
 */
#include <algorithm>
#include <cctype>

#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace vpc {

namespace {

// The system DOS finds its files on: the current machine's, or with no
// machine the fallback one.
HostSystem& files() {
  Machine* m = Machine::current();
  return m ? m->system() : fallback_system();
}

bool same_name(std::string_view a, std::string_view b) {
  // The size test keeps std::equal within `b`; the casts matter because toupper is undefined for
  // negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The entry of `dir` whose name matches `name` without regard to case;
// an exact match wins.
std::optional<std::string> find_in(const HostSystem& fs, const std::string& dir, std::string_view name) {
  // `dir` is empty or already ends in a separator, so plain joining works. Without an exact match,
  // the first listed entry that fits wins.
  const std::string exact = dir + std::string(name);
  if (fs.entry_kind(exact) != EntryKind::none) return exact;
  for (const std::string& entry : fs.folder_entries(dir)) {
    if (same_name(entry, name)) return dir + entry;
  }
  return std::nullopt;
}

bool regular_file(const HostSystem& fs, const std::string& path) { return fs.entry_kind(path) == EntryKind::file; }

}  // namespace

std::optional<std::string> dos_resolve(std::string_view dos_name) {
  const HostSystem& fs = files();
  std::string name(dos_name);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty()) return std::nullopt;
  // A root ("/", or a drive's as C:/) is taken as it stands.
  std::string dir = name.substr(0, fs.root_length(name));
  std::size_t pos = dir.size();
  for (;;) {
    const std::size_t slash = name.find('/', pos);
    const std::string part = name.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    // These parts are copied unchecked, since folder listings leave out "." and "..". For
    // "DATA\QZ.FNT", the other branch finds "data", then "data/qz.fnt".
    if (part.empty() || part == "." || part == "..") {
      dir += part;
    } else {
      auto hit = find_in(fs, dir, part);
      if (!hit) return std::nullopt;
      dir = *hit;
    }
    if (slash == std::string::npos) break;
    dir += '/';
    pos = slash + 1;
  }
  return dir;
}

bool dos_find_first(std::string_view dos_name) {
  const auto path = dos_resolve(dos_name);
  if (!path || !regular_file(files(), *path)) return false;
  const std::size_t slash = path->rfind('/');
  const char first = (*path)[slash == std::string::npos ? 0 : slash + 1];
  return first != '.';  // a host's dot file stands for a hidden one
}

DosFile::DosFile() = default;
// Defined here, where HostFile is a complete type, as unique_ptr needs to delete it.
DosFile::~DosFile() = default;

bool DosFile::open(std::string_view dos_name) {
  // Closing first means a failed open leaves no earlier file behind.
  close();
  const auto path = dos_resolve(dos_name);
  if (!path || !regular_file(files(), *path)) return false;
  file_ = files().open_file(*path);
  return file_ != nullptr;
}

std::size_t DosFile::read(void* buffer, std::size_t n) { return file_ ? file_->read(buffer, n) : 0; }

bool DosFile::seek(std::int64_t offset) { return file_ && offset >= 0 && file_->seek(offset); }

std::int64_t DosFile::length() { return file_ ? file_->length() : -1; }

std::string DosFile::read_text() {
  std::string bytes;
  if (!file_) return bytes;
  char block[4096];
  for (std::size_t n; (n = file_->read(block, sizeof block)) > 0;) bytes.append(block, n);
  std::string out;
  // Stops at Ctrl-Z, though the file has been read to its end by then. A CR without an LF after it
  // is kept: "a\r\nb\rc" becomes "a\nb\rc".
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0x1A; ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;  // the LF follows
    out.push_back(bytes[i]);
  }
  return out;
}

void DosFile::close() { file_.reset(); }

void dos_write_stderr(const std::string& line) {
  if (Machine* m = Machine::current()) {
    m->say(line);
  } else {
    fallback_system().say(line);
  }
}

}  // namespace vpc
