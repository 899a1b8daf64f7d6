// PNG files of any bytes through qztool's readers (libpng): as an indexed
// picture and as any picture in 8-bit RGBA, both capped at an Image's size.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "tools/lib/png_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = input_file(data, size);
  const auto indexed = qz::read_indexed_png(name, qz::kImageRecord);
  if (indexed && indexed->pixels.size() != static_cast<std::size_t>(indexed->width) * indexed->height) {
    std::abort();
  }
  const auto rgba = qz::read_rgba_png(name, qz::kImageRecord);
  if (rgba && rgba->pixels.size() != static_cast<std::size_t>(rgba->width) * rgba->height * 4) {
    std::abort();
  }
  return 0;
}
