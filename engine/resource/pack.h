// Resource packs: a header byte, an 8-bit entry count, a table of 32-bit
// entry positions, and entries each a 16-bit length and that many bytes.
#pragma once
#include <cstdint>

#include "engine/video/image.h"

// On disk; each opens and closes the file within the call.
std::uint32_t pack_file_length(const char* name);  // 0 when missing
std::uint8_t pack_header_byte(const char* name);   // 0 when missing
std::uint8_t pack_count(const char* name);         // 0 when missing
std::uint32_t pack_offset(const char* name, std::int16_t index);  // 0 when not in the file
// The entry's data without its length word; null for an index outside the
// pack, an empty entry, or an entry that is not wholly in the file.
BlockPtr pack_load_entry(const char* name, std::int16_t index);
// The file's first bytes, at most 64000; null when missing or empty.
BlockPtr pack_load_file(const char* name);

// On a pack loaded whole. The entry pointer is null when the entry's data
// does not lie inside the block.
std::uint8_t pack_mem_count(const Block& pack);
std::uint32_t pack_mem_offset(const Block& pack, std::int16_t index);
const std::uint8_t* pack_mem_entry(const Block& pack, std::int16_t index);

constexpr std::uint32_t kPackFileLimit = 64000;
