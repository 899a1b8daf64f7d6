// PNG files of any bytes through qztool's reader (libpng).
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "tools/lib/png_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::IndexedPicture pic;
  std::string error;
  if (qz::read_indexed_png(input_file(data, size), pic, error) &&
      pic.pixels.size() != static_cast<std::size_t>(pic.width) * pic.height) {
    std::abort();
  }
  return 0;
}
