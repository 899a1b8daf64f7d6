// Key scripts of any text (as --keys gives them), parsed.
#include <cstdlib>

#include "platform/frontend/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vpc::ScriptParse p = vpc::parse_key_script({reinterpret_cast<const char*>(data), size});
  for (std::size_t i = 1; i < p.events.size(); ++i) {
    if (p.events[i].at < p.events[i - 1].at) std::abort();  // promised in time order
  }
  return 0;
}
