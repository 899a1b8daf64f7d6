// The browser build's stand-in: no zlib there, so no .vgz.
#include "host/sinks/gzip.h"

namespace vpc {

bool gzip_bytes(const std::vector<std::uint8_t>&, std::vector<std::uint8_t>&) { return false; }

}  // namespace vpc
