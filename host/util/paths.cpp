#include "host/util/paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vpc {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProjectFolder = "tolvane";

std::string home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/";
}

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v == '/' ? v : fallback;  // XDG: relative values are to be ignored
}

// The nearest folder that exists at or above `p`, and whether something
// other than a folder stands in the way.
std::optional<std::string> existing_ancestor_problem(fs::path p) {
  std::error_code ec;
  for (p = p.parent_path(); !p.empty(); p = p.parent_path()) {
    const fs::file_status st = fs::status(p, ec);
    if (fs::exists(st)) {
      if (!fs::is_directory(st)) return p.string() + " is not a folder";
      if (::access(p.c_str(), W_OK | X_OK) != 0) return std::string(std::strerror(errno));
      return std::nullopt;
    }
    if (p == p.root_path()) break;
  }
  return std::string("no folder to make it in");
}

// The pictures folder as xdg-user-dirs records it: a line
// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs.
std::optional<std::string> recorded_pictures_folder() {
  std::ifstream in(env_or("XDG_CONFIG_HOME", home() + "/.config") + "/user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return std::nullopt;
}

}  // namespace

std::string absolute_path(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

std::optional<std::string> output_file_problem(const std::string& path) {
  if (path.empty()) return "no file name";
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (fs::exists(st)) {
    if (fs::is_directory(st)) return "it is a folder";
    if (::access(path.c_str(), W_OK) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
  }
  return existing_ancestor_problem(fs::path(path));
}

std::optional<std::string> output_folder_problem(const std::string& path) {
  if (path.empty()) return "no folder name";
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (fs::exists(st)) {
    if (!fs::is_directory(st)) return "it is not a folder";
    if (::access(path.c_str(), W_OK | X_OK) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
  }
  return existing_ancestor_problem(fs::path(path));
}

std::optional<std::string> make_parent_folders(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  if (parent.empty()) return std::nullopt;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return ec.message();
  return std::nullopt;
}

std::string user_config_folder() {
  return env_or("XDG_CONFIG_HOME", home() + "/.config") + "/" + kProjectFolder;
}

std::string user_screenshot_folder() {
  const std::string pictures = env_or("XDG_PICTURES_DIR", recorded_pictures_folder().value_or(home() + "/Pictures"));
  return pictures + "/" + kProjectFolder;
}

}  // namespace vpc
