// Score texts of any bytes through `qztool song compile`'s compiler.
#include <string>

#include "tools/lib/score.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kit::compile_score(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
