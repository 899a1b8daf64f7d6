/*
 * Checks and prepares output paths without opening the files themselves. The two problem functions
 * judge the target itself when it exists; otherwise existing_ancestor_problem climbs to the
 * nearest thing that does, since the missing folders would be made there. Those checks change
 * nothing on the disk; make_parent_folders does the making. In the functions that return an
 * optional, an empty one means no objection.
 */
#include "host/util/paths.h"

#include <cstring>
#include <filesystem>

#include "host/util/port_files.h"

namespace vpc {

namespace fs = std::filesystem;

namespace {

// The nearest folder that exists at or above `p`, and whether something
// other than a folder stands in the way.
std::optional<std::string> existing_ancestor_problem(fs::path p) {
  std::error_code ec;
  // For /x/y/z.wav with only /x present, /x/y is passed over and the rights on /x decide. A
  // relative path whose folders are all missing runs out to empty and ends at the last return.
  for (p = p.parent_path(); !p.empty(); p = p.parent_path()) {
    const fs::file_status st = fs::status(p, ec);
    if (fs::exists(st)) {
      if (!fs::is_directory(st)) return utf8_from_path(p) + " is not a folder";
      if (const int e = write_access_error(utf8_from_path(p), true)) return std::string(std::strerror(e));
      return std::nullopt;
    }
    // The root is its own parent, so without this the climb would never end.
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

std::optional<std::string> output_file_problem(const std::string& path) {
  if (path.empty()) return "no file name";
  std::error_code ec;
  const fs::file_status st = fs::status(path_from_utf8(path), ec);
  if (fs::exists(st)) {
    if (fs::is_directory(st)) return "it is a folder";
    if (const int e = write_access_error(path, false)) return std::string(std::strerror(e));
    return std::nullopt;
  }
  return existing_ancestor_problem(path_from_utf8(path));
}

std::optional<std::string> output_folder_problem(const std::string& path) {
  if (path.empty()) return "no folder name";
  std::error_code ec;
  const fs::file_status st = fs::status(path_from_utf8(path), ec);
  if (fs::exists(st)) {
    if (!fs::is_directory(st)) return "it is not a folder";
    if (const int e = write_access_error(path, true)) return std::string(std::strerror(e));
    return std::nullopt;
  }
  return existing_ancestor_problem(path_from_utf8(path));
}

std::optional<std::string> make_parent_folders(const std::string& path) {
  const fs::path parent = path_from_utf8(path).parent_path();
  // A bare file name has no folder part, and create_directories would report an error for an empty
  // path.
  if (parent.empty()) return std::nullopt;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return ec.message();
  return std::nullopt;
}

}  // namespace vpc
