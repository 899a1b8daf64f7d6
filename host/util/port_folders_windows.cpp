/*
 * Finds the user's folders through environment variables and the shell's known folders, moving to
 * the next source when one gives no absolute path. Results are handed out as UTF-8.
 */
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

#include "host/util/port_files.h"
#include "host/util/port_folders.h"
#include "host/util/port_text.h"

namespace vpc {

namespace {

// The separator is part of the constant, so it is appended straight to a base folder.
constexpr const char* kProjectFolder = "\\tolvane";

std::string known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string out;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) out = utf8_from_wide(path);
  // Freed after a failed call as well; CoTaskMemFree accepts a null pointer.
  CoTaskMemFree(path);
  return out;
}

std::string environment(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  // An unset variable becomes an empty string, which is_absolute_path refuses, so the callers'
  // fallbacks cover it.
  return v ? utf8_from_wide(v) : std::string();
}

}  // namespace

// %APPDATA% where it is set to an absolute path (as it always is), else
// the known folder it names.
std::string user_config_folder() {
  std::string base = environment(L"APPDATA");
  if (!is_absolute_path(base)) base = known_folder(FOLDERID_RoamingAppData);
  if (!is_absolute_path(base)) base = environment(L"USERPROFILE");
  return base + kProjectFolder;
}

std::string user_screenshot_folder() {
  std::string base = known_folder(FOLDERID_Pictures);
  if (!is_absolute_path(base)) base = environment(L"USERPROFILE") + "\\Pictures";
  return base + kProjectFolder;
}

std::string program_folder() {
  wchar_t path[32768];
  const DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
  // A path too long for the buffer is cut and the buffer's size returned, so n equal to 32768
  // counts as failure.
  if (n == 0 || n >= sizeof path / sizeof path[0]) return "";
  return utf8_from_path(std::filesystem::path(path).parent_path());
}

}  // namespace vpc
