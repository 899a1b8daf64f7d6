/*
 * Loads the recorder library that lies beside the running executable and returns the table its
 * entry point gives; an Emscripten build only gives a reason for having none. The first call's
 * outcome, good or bad, is kept for later calls.
 */
#include "host/sinks/recorder_module.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>

#include <filesystem>
#endif

namespace vpc {

#ifdef __EMSCRIPTEN__
const RecorderModule* recorder_module(std::string& why) {
  why = "the browser build does not record";
  return nullptr;
}
#else
namespace {
constexpr const char* kModuleName = "libqz_recorder.so";
}  // namespace

// Beside the program: the build's folder, or lib/tolvane where it is
// installed. Opened once; it stays for the process's life.
const RecorderModule* recorder_module(std::string& why) {
  static std::string error;
  static const RecorderModule* module = [] () -> const RecorderModule* {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without the link the path becomes ./libqz_recorder.so; its slash keeps dlopen from searching
    // the system's library folders.
    const std::string path = (ec ? std::filesystem::path(".") : self.parent_path()) / kModuleName;
    // RTLD_NOW resolves functions at once, so a missing one fails here and not in mid-recording.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = ::dlerror();
      error = "the recorder module cannot be loaded (" + std::string(e ? e : path) + ")";
      return nullptr;
    }
    using Entry = const RecorderModule* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "qz_recorder_module"));
    if (!entry) {
      error = "the recorder module " + path + " has no entry point";
      return nullptr;
    }
    return entry();
  }();
  if (!module) why = error;
  return module;
}
#endif

}  // namespace vpc
