/*
 * Hands this process over to another program through the exec calls, which return only on failure;
 * the reason then goes back as text.
 */
#include "host/util/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vpc {

namespace {

// The pointers borrow from args, which must outlive them; exec needs the closing null.
std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

std::string replace_process(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv = argv_of(args);
  // Buffered output would vanish with the old program image.
  std::fflush(nullptr);
  ::execv(path.c_str(), argv.data());
  return std::strerror(errno);
}

std::string search_and_replace_process(const std::vector<std::string>& words) {
  if (words.empty()) return "no command";
  std::vector<char*> argv = argv_of(words);
  std::fflush(nullptr);
  ::execvp(argv[0], argv.data());
  return std::strerror(errno);
}

}  // namespace vpc
