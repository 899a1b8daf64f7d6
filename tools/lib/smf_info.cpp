/*
 * Scans a MIDI file's chunks and events to count what they hold and to work out the playing time.
 * Each track is walked with a bounded Reader that adds up delta times; tempo changes from all
 * tracks go into one map by tick, and the seconds are summed from it at the end. Only a missing
 * header is reported as an error; truncated tracks are counted as far as they go.
 */
#include "tools/lib/smf_info.h"

#include <algorithm>
#include <map>

namespace qz {

namespace {

struct Reader {
  const std::vector<std::uint8_t>& d;
  std::size_t pos, end;
  bool bad = false;
  std::uint8_t byte() {
    // Past the end the reader gives 0 and sets bad. A 0 has no continuation bit, so it also ends a
    // number in vlq.
    if (pos >= end) {
      bad = true;
      return 0;
    }
    return d[pos++];
  }
  std::uint32_t vlq() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t b = byte();
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    return v;
  }
};

std::uint32_t be(const std::vector<std::uint8_t>& d, std::size_t at, int n) {
  std::uint32_t v = 0;
  // Bytes past the end of the data count as 0.
  for (int i = 0; i < n; ++i) v = (v << 8) | (at + i < d.size() ? d[at + i] : 0);
  return v;
}

}  // namespace

SmfInfo read_smf_info(const std::vector<std::uint8_t>& song) {
  SmfInfo info;
  if (song.size() < 14 || be(song, 0, 4) != 0x4D546864) {
    info.error = "not a Standard MIDI File (no MThd header)";
    return info;
  }
  info.format = static_cast<int>(be(song, 8, 2));
  info.tracks = static_cast<int>(be(song, 10, 2));
  info.division = static_cast<int>(be(song, 12, 2));
  std::map<std::uint32_t, std::uint32_t> tempo_at;  // tick -> tempo
  std::size_t chunk = 8 + be(song, 4, 4);
  for (int t = 0; t < info.tracks && chunk + 8 <= song.size(); ++t) {
    const std::size_t len = be(song, chunk + 4, 4);
    // A track claiming more bytes than the file has is cut at the file's end.
    Reader r{song, chunk + 8, std::min(song.size(), chunk + 8 + len)};
    std::uint32_t tick = 0;
    std::uint8_t status = 0;
    while (r.pos < r.end && !r.bad) {
      tick += r.vlq();
      // Running status carries over channel messages only.
      std::uint8_t b = r.byte();
      if (!(b & 0x80)) {
        // A data byte in place of a status: step back so that it is read again as data under the
        // last channel status.
        --r.pos;
        b = status;
      } else if (b < 0xF0) {
        status = b;
      }
      const std::uint8_t event = b;
      ++info.events;
      if (event == 0xFF) {
        const std::uint8_t type = r.byte();
        const std::uint32_t n = r.vlq();
        const std::size_t at = r.pos;
        if (type == 0x2F) break;
        if (type == 0x51 && n >= 3) {
          const std::uint32_t tempo = be(song, at, 3);
          info.tempos.push_back(tempo);
          tempo_at[tick] = tempo;
        }
        if (type == 0x7F && n >= 5 && be(song, at, 3) == 0x00003F) {
          const std::uint32_t code = be(song, at + 3, 2);
          info.timbres += code == 1;
          info.mode_changes += code == 2;
          info.bend_ranges += code == 3;
        }
        // be() does not move the reader, so the payload is skipped here by its stated length.
        r.pos = at + n;
      } else if (event == 0xF0 || event == 0xF7) {
        r.pos += r.vlq();
      } else {
        const int kind = event >> 4;
        const int count = (kind == 0xC || kind == 0xD) ? 1 : 2;
        std::uint8_t d[2] = {};
        for (int i = 0; i < count; ++i) d[i] = r.byte();
        // A note-on with velocity 0 is a release.
        if (kind == 0x9 && d[1] > 0) ++info.note_ons;
      }
    }
    // The longest track sets the song's length.
    info.length_ticks = std::max(info.length_ticks, tick);
    chunk += 8 + len;
  }
  // Seconds along the tempo map (120 per minute until the first change).
  if (info.division > 0 && !(info.division & 0x8000)) {
    std::uint32_t last_tick = 0, tempo = 500000;
    for (const auto& [at, t] : tempo_at) {
      if (at >= info.length_ticks) break;
      // At division 96 and tempo 500000, 192 ticks take 1 second.
      info.seconds += double(at - last_tick) * tempo / 1e6 / info.division;
      last_tick = at;
      tempo = t;
    }
    info.seconds += double(info.length_ticks - last_tick) * tempo / 1e6 / info.division;
  }
  info.ok = true;
  return info;
}

}  // namespace qz
