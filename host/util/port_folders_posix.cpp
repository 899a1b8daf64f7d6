/*
 * Works out the user's folders from environment variables, with places under the home folder as
 * fallback, and the program's own folder from /proc. The results are names only: nothing here
 * makes a folder or checks that it exists.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "host/util/port_folders.h"

namespace vpc {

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

// The pictures folder as xdg-user-dirs records it: a line
// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs.
std::optional<std::string> recorded_pictures_folder() {
  // A file that cannot be opened ends the loop before its first line, which gives no recorded
  // folder.
  std::ifstream in(env_or("XDG_CONFIG_HOME", home() + "/.config") + "/user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The key ends in a quote itself, so the size test refuses a line that is the key alone, with
    // no closing quote.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // With a home of /home/u, $HOME/Pictures loses its first five characters and becomes
    // /home/u/Pictures.
    if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return std::nullopt;
}

}  // namespace

std::string user_config_folder() {
  return env_or("XDG_CONFIG_HOME", home() + "/.config") + "/" + kProjectFolder;
}

std::string user_screenshot_folder() {
  const std::string pictures = env_or("XDG_PICTURES_DIR", recorded_pictures_folder().value_or(home() + "/Pictures"));
  return pictures + "/" + kProjectFolder;
}

std::string program_folder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

}  // namespace vpc
