// Writes pictures in the PCX subset the engine reads: one 8-bit plane, a
// scan line of exactly the picture's width, run-length coded, with the
// 256-colour palette appended after its 0x0C marker.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/lib/png_io.h"

namespace qz {

// Empty when the picture is larger than a PCX header can say.
std::vector<std::uint8_t> encode_pcx(const IndexedPicture& picture);

}  // namespace qz
