/*
 * Loads a module from the running program's folder and returns the address of one entry point.
 */
#include <windows.h>

#include "host/util/port_text.h"
#include "host/util/shared_module.h"

namespace vpc {

// The DLLs the module needs in turn are looked for beside it.
Result<void*> module_entry(const std::string& file, const char* entry) {
  std::wstring self(MAX_PATH, L'\0');
  DWORD n;
  // A result equal to the buffer's size means the path was cut short, so the buffer doubles (260,
  // then 520) and the call is repeated.
  while ((n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) == self.size()) {
    self.resize(self.size() * 2);
  }
  self.resize(n);
  // The + 1 keeps the last separator between folder and file name.
  const std::wstring path = self.substr(0, self.find_last_of(L"\\/") + 1) + wide_from_utf8(file);
  HMODULE handle = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!handle) {
    return Failure{"cannot be loaded (" + utf8_from_wide(path) + ": " + system_error_text(GetLastError()) + ")"};
  }
  void* address = reinterpret_cast<void*>(GetProcAddress(handle, entry));
  if (!address) return Failure{utf8_from_wide(path) + " has no entry point"};
  return address;
}

}  // namespace vpc
