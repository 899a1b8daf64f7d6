#include "host/util/paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/util/port_files.h"

namespace vpc {

namespace fs = std::filesystem;

namespace {

// Why a folder that is there took no probe file. A folder that makes no
// new file says the file is not there (ENOENT: /proc and /sys do), which
// would read as if the folder were missing.
std::string probe_problem(int e) {
  if (e == ENOENT) return "the folder takes no new files";
  return std::strerror(e);
}

// The nearest folder that exists at or above `p`, and whether something
// other than a folder stands in the way.
Problem existing_ancestor_problem(fs::path p) {
  std::error_code ec;
  for (p = p.parent_path(); !p.empty(); p = p.parent_path()) {
    const fs::file_status st = fs::status(p, ec);
    if (fs::exists(st)) {
      if (!fs::is_directory(st)) return utf8_from_path(p) + " is not a folder";
      if (const int e = write_access_error(utf8_from_path(p), true)) return probe_problem(e);
      return std::nullopt;
    }
    if (p == p.root_path()) break;
  }
  return std::string("no folder to make it in");
}

}  // namespace

std::string absolute_path(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const fs::path p = fs::absolute(path_from_utf8(path), ec);
  // The ".." parts are resolved by text alone, without following links; on an error the path comes
  // back as typed.
  return ec ? path : utf8_from_path(p.lexically_normal());
}

Problem output_file_problem(const std::string& path, bool seeks) {
  if (path.empty()) return "no file name";
  std::error_code ec;
  const fs::path p = path_from_utf8(path);
  const fs::file_status st = fs::status(p, ec);
  if (fs::is_directory(st)) return "it is a folder";
  // Opening a pipe waits for a reader, and its header could not be
  // brought up to date in it: refused here, not stuck or failed mid-run.
  if (seeks && (fs::is_fifo(st) || fs::is_socket(st) || fs::is_block_file(st))) {
    return "it is a pipe or a device, and this output is written back into: it needs a file";
  }
  if (!fs::exists(st)) {
    // A folder is not made for one file: a mistyped folder would take the
    // output somewhere nobody looks.
    const fs::path folder = p.parent_path();
    const fs::file_status up = fs::status(folder, ec);
    if (!fs::exists(up)) return "the folder " + utf8_from_path(folder) + " does not exist";
    if (!fs::is_directory(up)) return utf8_from_path(folder) + " is not a folder";
  }
  if (const int e = write_access_error(path, false)) return probe_problem(e);
  return std::nullopt;
}

Problem output_folder_problem(const std::string& path) {
  if (path.empty()) return "no folder name";
  std::error_code ec;
  const fs::file_status st = fs::status(path_from_utf8(path), ec);
  if (fs::exists(st)) {
    if (!fs::is_directory(st)) return "it is not a folder";
    if (const int e = write_access_error(path, true)) return probe_problem(e);
    return std::nullopt;
  }
  return existing_ancestor_problem(path_from_utf8(path));
}

Problem make_parent_folders(const std::string& path) {
  const fs::path parent = path_from_utf8(path).parent_path();
  if (parent.empty()) return std::nullopt;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return ec.message();
  return std::nullopt;
}

Problem make_folder(const std::string& path, std::vector<std::string>& made) {
  std::vector<fs::path> missing;
  std::error_code ec;
  // From UTF-8 (a std::string made into a path is in the code page, and
  // on Windows that made a folder of another name first).
  const fs::path folder = path_from_utf8(path);
  for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.root_path()) break;
  }
  std::vector<std::string> made_now;
  for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
    if (!fs::create_directory(*p, ec) || ec) {
      remove_made_folders(made_now);
      return ec ? ec.message() : utf8_from_path(*p) + " could not be made";
    }
    made_now.push_back(utf8_from_path(*p));
  }
  if (!fs::is_directory(folder, ec)) return "it is not a folder";
  made.insert(made.end(), made_now.begin(), made_now.end());
  return std::nullopt;
}

void remove_made_folders(const std::vector<std::string>& made) {
  std::error_code ec;
  for (auto p = made.rbegin(); p != made.rend(); ++p) fs::remove(path_from_utf8(*p), ec);  // not empty: it stays
}

}  // namespace vpc
