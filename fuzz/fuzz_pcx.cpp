// PCX pictures of any bytes: decoded, into a buffer, and their palette.
#include <vector>

#include "engine/video/pcx.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* name = input_file(data, size);
  ImagePtr img = load_pcx(name);
  std::vector<std::uint8_t> buf(1000 + (size % 70000));
  const auto x = static_cast<std::int16_t>(size > 1 ? data[0] * 3 - 300 : 0);
  const auto y = static_cast<std::int16_t>(size > 2 ? data[1] - 100 : 0);
  decode_pcx_into(buf.data(), buf.size(), x, y, name);
  read_pcx_palette(name);
  return 0;
}
