/*
 * Steps over the top-level boxes of the file until it meets the movie box, which it reads whole
 * into memory. In that copy it looks through each track for a header and a handler, and for each
 * enabled text track it writes one changed byte back to the file. Offsets within the copy count
 * from the movie box's start, so the box's own file position is added before a write.
 */
#include "host/sinks/mp4_text_tracks.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "host/util/port_files.h"

namespace vpc {

namespace {

// The boxes of one level, [at, end) of `data`: size, type and payload.
struct Box {
  std::size_t at = 0, payload = 0, end = 0;
  std::uint32_t type = 0;
};

constexpr std::uint32_t fourcc(const char (&s)[5]) {
  // Each char goes through an unsigned byte first, as a signed one above 0x7F would spill ones
  // into the higher bytes. "moov" gives 0x6D6F6F76.
  return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
         std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

// Big-endian, at most 8 bytes; the caller makes sure that they lie within `d`.
std::uint64_t be(const std::vector<std::uint8_t>& d, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | d[at + static_cast<std::size_t>(i)];
  return v;
}

// The boxes between `from` and `to`; stops at the first that does not fit.
std::vector<Box> boxes(const std::vector<std::uint8_t>& d, std::size_t from, std::size_t to) {
  std::vector<Box> out;
  for (std::size_t at = from; at + 8 <= to;) {
    std::uint64_t size = be(d, at, 4);
    std::size_t header = 8;
    // Size 1 puts the real size in 8 bytes after the type; size 0 runs to the end of the level.
    if (size == 1) {
      if (at + 16 > to) break;
      size = be(d, at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = to - at;
    }
    // A size below the header's would stall the walk or leave a payload past its end. Comparing
    // with what is left, not adding to `at`, cannot overflow.
    if (size < header || size > to - at) break;
    out.push_back({at, at + header, at + static_cast<std::size_t>(size), static_cast<std::uint32_t>(be(d, at + 4, 4))});
    at += static_cast<std::size_t>(size);
  }
  return out;
}

// The first of that type, as a copy, so the list may be a temporary.
std::optional<Box> child(const std::vector<Box>& level, std::uint32_t type) {
  for (const Box& b : level) {
    if (b.type == type) return b;
  }
  return std::nullopt;
}

}  // namespace

Problem disable_mp4_text_tracks(const std::string& path) {
  std::fstream file(path_from_utf8(path), std::ios::in | std::ios::out | std::ios::binary);
  if (!file) return "cannot mend " + path + ": it cannot be opened";
  // Only the movie box is read: it is at the front (faststart) or after
  // the media, and small either way.
  file.seekg(0, std::ios::end);
  const auto length = static_cast<std::uint64_t>(file.tellg());
  std::vector<std::uint8_t> head(16);
  std::uint64_t at = 0;
  while (at + 8 <= length) {
    file.seekg(static_cast<std::streamoff>(at));
    file.read(reinterpret_cast<char*>(head.data()), 16);
    if (file.gcount() < 8) break;
    // A last box of 8 to 15 bytes cuts the 16-byte read short and sets the fail bit, which would
    // make the next seek fail.
    file.clear();
    std::uint64_t size = be(head, 0, 4);
    if (size == 1) size = be(head, 8, 8);
    if (size == 0) size = length - at;
    if (size < 8 || size > length - at) break;
    if (be(head, 4, 4) != fourcc("moov")) {
      at += size;
      continue;
    }
    std::vector<std::uint8_t> moov(static_cast<std::size_t>(size));
    file.seekg(static_cast<std::streamoff>(at));
    file.read(reinterpret_cast<char*>(moov.data()), static_cast<std::streamsize>(moov.size()));
    if (file.gcount() != static_cast<std::streamsize>(moov.size())) break;
    const std::vector<Box> top = boxes(moov, 0, moov.size());
    if (top.empty()) break;
    for (const Box& trak : boxes(moov, top[0].payload, top[0].end)) {
      if (trak.type != fourcc("trak")) continue;
      const auto in_trak = boxes(moov, trak.payload, trak.end);
      const auto tkhd = child(in_trak, fourcc("tkhd"));
      const auto mdia = child(in_trak, fourcc("mdia"));
      if (!tkhd || !mdia || tkhd->end - tkhd->payload < 4) continue;
      // The handler's type is at bytes 8 to 11 of the payload, hence the 12.
      const auto hdlr = child(boxes(moov, mdia->payload, mdia->end), fourcc("hdlr"));
      // version and flags, pre_defined, then the handler's type
      if (!hdlr || hdlr->end - hdlr->payload < 12) continue;
      const auto handler = static_cast<std::uint32_t>(be(moov, hdlr->payload + 8, 4));
      if (handler != fourcc("sbtl") && handler != fourcc("text")) continue;
      const std::size_t flags = tkhd->payload + 3;  // the low byte of the 24-bit flags
      if (!(moov[flags] & 1)) continue;
      // Only bit 0 goes: flags of 3 become 2. With the movie box at 40 and the payload at 124, the
      // byte written is 40 + 127 = 167.
      const char cleared = static_cast<char>(moov[flags] & ~1u);
      file.seekp(static_cast<std::streamoff>(at + flags));
      file.write(&cleared, 1);
    }
    file.flush();
    // A failed seek or write leaves the stream failed, so one test after the flush covers all the
    // tracks.
    if (!file) return "cannot mend " + path + ": the write failed";
    return std::nullopt;
  }
  return "cannot mend " + path + ": no movie box";
}

}  // namespace vpc
