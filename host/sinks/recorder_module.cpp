/*
 * Looks up the module's entry point by name, calls it once and keeps the table it returns; a
 * browser build always answers with a failure.
 */
#include "host/sinks/recorder_module.h"

#include "host/util/shared_module.h"

namespace vpc {

#ifdef __EMSCRIPTEN__
Result<const RecorderModule*> recorder_module() { return Failure{"the browser build does not record"}; }
#else
namespace {
#ifdef _WIN32
constexpr const char* kModuleFile = "qz_recorder.dll";
#else
constexpr const char* kModuleFile = "libqz_recorder.so";
#endif
}  // namespace

// Opened at the first call.
Result<const RecorderModule*> recorder_module() {
  // The static keeps a failure as well: later calls return the same reason without another try.
  static const Result<const RecorderModule*> module = []() -> Result<const RecorderModule*> {
    using Entry = const RecorderModule* (*)();
    const auto entry = module_entry(kModuleFile, "qz_recorder_module");
    if (!entry) return Failure{"the recorder module " + entry.why()};
    return reinterpret_cast<Entry>(*entry)();
  }();
  return module;
}
#endif

}  // namespace vpc
