#include "host/util/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vpc {

std::string replace_process(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(path.c_str(), argv.data());
  return std::strerror(errno);
}

}  // namespace vpc
