#include "tests/support.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

ScopedWorkDir::ScopedWorkDir() {
  static std::atomic<int> serial{0};
  old_ = std::filesystem::current_path();
  dir_ = std::filesystem::temp_directory_path() /
         ("qz-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(dir_);
  std::filesystem::current_path(dir_);
}

ScopedWorkDir::~ScopedWorkDir() {
  std::filesystem::current_path(old_);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void ScopedWorkDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}
