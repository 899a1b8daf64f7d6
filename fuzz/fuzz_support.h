// The bytes of one fuzz input as a file, since the loaders read files.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline const char* input_file(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/qz-fuzz-" + std::to_string(::getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path.c_str();
}
