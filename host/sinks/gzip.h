// Bytes gzip-compressed in memory, with no name or time in the header: the
// same bytes in give the same file out.
#pragma once
#include <cstdint>
#include <vector>

namespace vpc {

// False when it could not be done (or this build has no zlib).
bool gzip_bytes(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out);

}  // namespace vpc
