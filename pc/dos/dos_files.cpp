/*
 * Maps DOS file names onto the host's file system and reads the files through C streams.
 * dos_resolve() walks the path one component at a time, taking each name as the host spells it,
 * and both find-first and open() build on its result. An open DosFile owns its stream until
 * close(), which the destructor also calls. Failures are reported by return value: false, -1, zero
 * bytes or an empty string.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace vpc {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because toupper is undefined for negative values, which a plain char
           // above 127 can be.
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The entry of `dir` whose name matches `name` without regard to case;
// an exact match wins.
std::optional<std::string> find_in(const std::string& dir, std::string_view name) {
  // `dir` must be empty or end in a slash, as the name is appended directly.
  const std::string exact = dir + std::string(name);
  struct stat st{};
  if (::stat(exact.c_str(), &st) == 0) return exact;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = ::readdir(d)) {
    if (same_name(e->d_name, name)) {
      found = dir + e->d_name;
      // If several names differ only in case, the first in directory order is taken, and that
      // order is up to the host.
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::optional<std::string> dos_resolve(std::string_view dos_name) {
  std::string name(dos_name);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty()) return std::nullopt;
  std::string dir = name[0] == '/' ? "/" : "";
#ifdef _WIN32
  // A drive's root, as C:/ (the backslashes are slashes by now).
  if (name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' && name[2] == '/') {
    dir = name.substr(0, 3);
  }
#endif
  std::size_t pos = dir.size();
  for (;;) {
    const std::size_t slash = name.find('/', pos);
    const std::string part = name.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    // These parts are copied without a lookup, which keeps doubled and trailing slashes and lets
    // the host interpret the dots.
    if (part.empty() || part == "." || part == "..") {
      dir += part;
    } else {
      auto hit = find_in(dir, part);
      if (!hit) return std::nullopt;
      // From here the path carries the host's spelling: SUB\QZ.FNT may become sub, then sub/ and
      // finally sub/qz.fnt.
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
  if (!path) return false;
  struct stat st{};
  if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::size_t slash = path->rfind('/');
  const char first = (*path)[slash == std::string::npos ? 0 : slash + 1];
  return first != '.';  // a host's dot file stands for a hidden one
}

bool DosFile::open(std::string_view dos_name) {
  // The old file is closed first, so a failed open leaves the object closed and not on its
  // previous file.
  close();
  const auto path = dos_resolve(dos_name);
  if (!path) return false;
  struct stat st{};
  // The check is needed because some hosts let fopen succeed on a directory.
  if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  f_ = std::fopen(path->c_str(), "rb");
  return f_ != nullptr;
}

std::size_t DosFile::read(void* buffer, std::size_t n) {
  return f_ ? std::fread(buffer, 1, n, f_) : 0;
}

bool DosFile::seek(std::int64_t offset) {
  return f_ && offset >= 0 && std::fseek(f_, static_cast<long>(offset), SEEK_SET) == 0;
}

std::int64_t DosFile::length() {
  if (!f_) return -1;
  struct stat st{};
  // Asking the descriptor for the size leaves the read position where it was.
  if (::fstat(::fileno(f_), &st) != 0) return -1;
  return st.st_size;
}

std::string DosFile::read_text() {
  std::string out;
  if (!f_) return out;
  int c;
  while ((c = std::fgetc(f_)) != EOF && c != 0x1A) {
    if (c == '\r') {
      const int next = std::fgetc(f_);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        // The byte after a lone CR goes back to be examined itself, so CR CR LF yields CR and then
        // LF, and a Ctrl-Z there still ends the text.
        std::ungetc(next, f_);
      }
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

void DosFile::close() {
  if (f_) std::fclose(f_);
  // Clearing the pointer makes a second close(), such as the destructor's, do nothing.
  f_ = nullptr;
}

void dos_write_stderr(const std::string& line) {
  // With no current machine to pass the line to, it goes straight to the host's standard error.
  if (Machine* m = Machine::current()) {
    m->say(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace vpc
