#include "host/sinks/recorder_module.h"

#include "host/util/shared_module.h"

namespace vpc {

#ifdef __EMSCRIPTEN__
const RecorderModule* recorder_module(std::string& why) {
  why = "the browser build does not record";
  return nullptr;
}
#else
namespace {
#ifdef _WIN32
constexpr const char* kModuleFile = "qz_recorder.dll";
#else
constexpr const char* kModuleFile = "libqz_recorder.so";
#endif
}  // namespace

// Opened at the first call.
const RecorderModule* recorder_module(std::string& why) {
  static std::string error;
  static const RecorderModule* module = [] () -> const RecorderModule* {
    using Entry = const RecorderModule* (*)();
    std::string problem;
    auto entry = reinterpret_cast<Entry>(module_entry(kModuleFile, "qz_recorder_module", problem));
    if (!entry) {
      error = "the recorder module " + problem;
      return nullptr;
    }
    return entry();
  }();
  if (!module) why = error;
  return module;
}
#endif

}  // namespace vpc
