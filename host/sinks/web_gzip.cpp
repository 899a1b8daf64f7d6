// The browser build's stand-in: no zlib there, so no .vgz (the register
// log's check says so before the run).
#include "host/sinks/gzip.h"

namespace vpc {

bool gzip_available() { return false; }

struct GzipStream::State {};
GzipStream::GzipStream() = default;
GzipStream::~GzipStream() = default;
bool GzipStream::add(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&, bool, bool) { return false; }

std::vector<std::uint8_t> gzip_stored(const std::vector<std::uint8_t>&) { return {}; }

}  // namespace vpc
