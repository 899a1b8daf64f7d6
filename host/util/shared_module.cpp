/*
 * Loads a module from the running executable's folder and returns one symbol's address in it.
 */
#include "host/util/shared_module.h"

#include <dlfcn.h>

#include <filesystem>

namespace vpc {

Result<void*> module_entry(const std::string& file, const char* entry) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read the current folder stands in; "./" keeps a slash in the name, so
  // dlopen does not search the library paths.
  const std::string path = (ec ? std::filesystem::path(".") : self.parent_path()) / file;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = ::dlerror();
    return Failure{"cannot be loaded (" + std::string(e ? e : path) + ")"};
  }
  void* address = ::dlsym(handle, entry);
  if (!address) return Failure{path + " has no entry point"};
  return address;
}

}  // namespace vpc
