// The recorder module on Windows: qz_recorder.dll beside the program.
#include <windows.h>

#include <string>

#include "host/sinks/recorder_module.h"
#include "host/util/port_text.h"

namespace vpc {

// Opened once; it stays for the process's life. The DLLs it needs in turn
// (FFmpeg's) are looked for beside it.
const RecorderModule* recorder_module(std::string& why) {
  static std::string error;
  static const RecorderModule* module = []() -> const RecorderModule* {
    std::wstring self(MAX_PATH, L'\0');
    DWORD n;
    while ((n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) == self.size()) {
      self.resize(self.size() * 2);
    }
    self.resize(n);
    const std::wstring path = self.substr(0, self.find_last_of(L"\\/") + 1) + L"qz_recorder.dll";
    HMODULE handle = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!handle) {
      const std::string why = system_error_text(GetLastError());
      error = "the recorder module cannot be loaded (" + utf8_from_wide(path) + ": " + why + ")";
      return nullptr;
    }
    using Entry = const RecorderModule* (*)();
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(handle, "qz_recorder_module")));
    if (!entry) {
      error = "the recorder module " + utf8_from_wide(path) + " has no entry point";
      return nullptr;
    }
    return entry();
  }();
  if (!module) why = error;
  return module;
}

}  // namespace vpc
