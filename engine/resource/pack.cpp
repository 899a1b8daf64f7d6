/*
 * Reads entries of a resource pack, either straight from disk or out of a block already in memory.
 * The disk functions share no open file: each finds its bytes by name again, and pack_load_entry
 * goes through the count and the offset table before the data. The memory functions walk the same
 * layout with bounds checks in place of file reads.
 */
#include "engine/resource/pack.h"

#include "pc/dos/dos.h"

namespace {

std::uint32_t le32(const std::uint8_t* p) {
  // The top byte is widened to unsigned before the shift, as 80h or more would not fit a signed
  // int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// `n` bytes at `pos`; false when the file has fewer there.
bool read_at(vpc::DosFile& f, std::int64_t pos, void* out, std::size_t n) {
  return f.seek(pos) && f.read(out, n) == n;
}

std::uint8_t byte_at(const char* name, int pos) {
  vpc::DosFile f;
  std::uint8_t b = 0;
  if (f.open(name)) read_at(f, pos, &b, 1);
  return b;
}

}  // namespace

std::uint32_t pack_file_length(const char* name) {
  vpc::DosFile f;
  if (!f.open(name)) return 0;
  const std::int64_t len = f.length();
  return len > 0 ? static_cast<std::uint32_t>(len) : 0;
}

std::uint8_t pack_header_byte(const char* name) { return byte_at(name, 0); }

std::uint8_t pack_count(const char* name) { return byte_at(name, 1); }

std::uint32_t pack_offset(const char* name, std::int16_t index) {
  vpc::DosFile f;
  std::uint8_t b[4] = {};
  // The table starts after the two header bytes: index 3 is read at 2 + 12 = 14.
  if (!f.open(name) || !read_at(f, 2 + 4 * std::int64_t{index}, b, 4)) return 0;
  return le32(b);
}

BlockPtr pack_load_entry(const char* name, std::int16_t index) {
  if (index < 0 || index >= pack_count(name)) return nullptr;
  const std::uint32_t pos = pack_offset(name, index);
  vpc::DosFile f;
  std::uint8_t len[2];
  if (!f.open(name) || !read_at(f, pos, len, 2)) return nullptr;
  const std::size_t n = len[0] | (len[1] << 8);
  if (n == 0) return nullptr;
  auto block = std::make_unique<Block>(n);
  // A truncated pack would leave the block's tail unfilled: no block then.
  if (f.read(block->data(), n) != n) return nullptr;
  return block;
}

BlockPtr pack_load_file(const char* name) {
  const std::uint32_t len = std::min(pack_file_length(name), kPackFileLimit);
  vpc::DosFile f;
  if (len == 0 || !f.open(name)) return nullptr;
  auto block = std::make_unique<Block>(len);
  if (f.read(block->data(), len) != len) return nullptr;
  return block;
}

std::uint8_t pack_mem_count(const Block& pack) { return pack.size() > 1 ? pack[1] : 0; }

std::uint32_t pack_mem_offset(const Block& pack, std::int16_t index) {
  const std::int64_t at = 2 + 4 * std::int64_t{index};
  // Checked against the block's size, not the entry count: in a 10-byte block index 1 fills bytes
  // 6 to 9 and passes, index 2 gives 0.
  if (at < 0 || at + 4 > static_cast<std::int64_t>(pack.size())) return 0;
  return le32(pack.data() + at);
}

const std::uint8_t* pack_mem_entry(const Block& pack, std::int16_t index) {
  const std::int64_t at = 2 + 4 * std::int64_t{index};
  if (at < 0 || at + 4 > static_cast<std::int64_t>(pack.size())) return nullptr;
  // Held in 64 bits so that adding to a position near FFFFFFFFh cannot wrap past the checks.
  const std::uint64_t pos = le32(pack.data() + at);
  if (pos + 2 > pack.size()) return nullptr;
  const std::size_t len = pack[pos] | (pack[pos + 1] << 8);
  if (pos + 2 + len > pack.size()) return nullptr;
  // Points into the caller's block and lasts no longer than it. An empty entry gives a pointer
  // here, where pack_load_entry gives null.
  return pack.data() + pos + 2;
}
