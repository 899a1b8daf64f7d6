#include "tools/lib/pcx_writer.h"

namespace qz {

std::vector<std::uint8_t> encode_pcx(const IndexedPicture& p) {
  if (p.width < 1 || p.height < 1 || p.width > 65535 || p.height > 65535) return {};
  std::vector<std::uint8_t> out(128, 0);
  auto word = [&out](int at, int v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  out[0] = 10;  // ZSoft
  out[1] = 5;   // version 3.0 and later: 256-colour palette at the end
  out[2] = 1;   // run-length coded
  out[3] = 8;   // bits per pixel
  word(8, p.width - 1);
  word(10, p.height - 1);
  word(12, 320);  // dots per inch, as paint programs of the time wrote
  word(14, 200);
  out[65] = 1;  // planes
  word(66, p.width);  // bytes per line: the picture's width, no padding
  word(68, 1);        // colour palette
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* row = p.pixels.data() + static_cast<std::size_t>(y) * p.width;
    for (int x = 0; x < p.width;) {
      int run = 1;
      while (x + run < p.width && run < 63 && row[x + run] == row[x]) ++run;
      if (run > 1 || row[x] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
      out.push_back(row[x]);
      x += run;
    }
  }
  out.push_back(0x0C);
  out.insert(out.end(), p.palette.begin(), p.palette.end());
  return out;
}

}  // namespace qz
