// Songs of any bytes through qztool's MIDI summary.
#include <vector>

#include "tools/lib/smf_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::read_smf_info(std::vector<std::uint8_t>(data, data + size));
  return 0;
}
