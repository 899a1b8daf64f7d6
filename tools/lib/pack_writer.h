// Writes resource packs: a header byte (0), the entry count, the 32-bit
// entry positions, then each entry as a 16-bit length and its bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/util/problem.h"

namespace qz {

using PackEntry = std::optional<std::vector<std::uint8_t>>;  // nothing: an empty slot

// The pack's bytes; a failure when there are more than 255 entries or one
// is longer than 65535 bytes.
vpc::Result<std::vector<std::uint8_t>> build_pack(const std::vector<PackEntry>& entries);

// What an entry looks like: "Image W x H", "song (MIDI)" or "raw".
std::string describe_entry(const std::vector<std::uint8_t>& data);

}  // namespace qz
