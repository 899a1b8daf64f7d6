/*
 * Builds a pack in memory, patching each entry's position into a table reserved up front, and
 * guesses an entry's kind from its first bytes.
 */
#include "tools/lib/pack_writer.h"

namespace qz {

vpc::Result<std::vector<std::uint8_t>> build_pack(const std::vector<PackEntry>& entries) {
  if (entries.size() > 255) return vpc::Failure{"a pack holds at most 255 entries"};
  std::vector<std::uint8_t> out = {0, static_cast<std::uint8_t>(entries.size())};
  out.resize(2 + 4 * entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t len = entries[i] ? entries[i]->size() : 0;
    if (len > 65535) return vpc::Failure{"entry " + std::to_string(i) + " is longer than 65535 bytes"};
    // The first of three entries stands at 2 + 4 * 3 = 14. An empty slot still gets a position and
    // a zero length, the same bytes as an entry of no bytes.
    const std::uint32_t at = static_cast<std::uint32_t>(out.size());
    for (int b = 0; b < 4; ++b) out[2 + 4 * i + b] = static_cast<std::uint8_t>(at >> (8 * b));
    out.push_back(static_cast<std::uint8_t>(len));
    out.push_back(static_cast<std::uint8_t>(len >> 8));
    if (entries[i]) out.insert(out.end(), entries[i]->begin(), entries[i]->end());
  }
  return out;
}

std::string describe_entry(const std::vector<std::uint8_t>& d) {
  if (d.size() >= 4 && d[0] == 'M' && d[1] == 'T' && d[2] == 'h' && d[3] == 'd') return "song (MIDI)";
  if (d.size() >= 4) {
    const std::size_t w = d[0] | (d[1] << 8), h = d[2] | (d[3] << 8);
    // 320 x 200 needs exactly 64004 bytes; any other length is raw.
    if (w && h && w * h + 4 == d.size()) return "Image " + std::to_string(w) + " x " + std::to_string(h);
  }
  return "raw";
}

}  // namespace qz
