// qztool palette: a QZ.PAL shown as a swatch, and a QZ.PAL made from a PNG.
#include <algorithm>
#include <map>

#include "tools/qztool/commands.h"

namespace qz {

namespace {

struct PaletteArgs {
  std::string file, out;
};

// 16 x 16 cells of 16 pixels, entry 0 top left, entry 15 top right.
void palette_show(const PaletteArgs& a) {
  const auto pal = palette_option(a.file, {});
  if (!pal) fail("cannot read the palette " + a.file + " (768 bytes)");
  IndexedPicture pic;
  pic.width = pic.height = 256;
  pic.palette = *pal;
  pic.pixels.resize(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) pic.pixels[y * 256 + x] = static_cast<std::uint8_t>((y / 16) * 16 + x / 16);
  }
  if (auto problem = write_indexed_png(a.out, pic)) fail("cannot write " + a.out + ": " + *problem);
}

// An indexed PNG's own palette; for any other PNG its colours in the order
// they first appear, when there are at most 256.
void palette_from_png(const PaletteArgs& a) {
  constexpr PngLimit kAnyPicture{4096, 4096, 4096 * 4096, "a palette's source"};
  Palette8 pal{};
  if (const auto indexed = read_indexed_png(a.file, kAnyPicture)) {
    pal = indexed->palette;
  } else {
    const auto read = read_rgba_png(a.file, kAnyPicture);
    if (!read) fail(read.why());
    const RgbaPicture& rgba = *read;
    std::map<std::uint32_t, int> seen;
    for (std::size_t i = 0; i < rgba.pixels.size(); i += 4) {
      const std::uint8_t* p = rgba.pixels.data() + i;
      const std::uint32_t rgb = (p[0] << 16) | (p[1] << 8) | p[2];
      if (seen.count(rgb)) continue;
      const int n = static_cast<int>(seen.size());
      if (n == 256) fail(a.file + " has more than 256 colours");
      seen[rgb] = n;
      std::copy(p, p + 3, pal.begin() + n * 3);
    }
  }
  if (auto problem = write_whole_file(a.out, std::vector<std::uint8_t>(pal.begin(), pal.end()))) {
    fail("cannot write " + a.out + ": " + *problem);
  }
}

}  // namespace

void add_palette_commands(CLI::App& app) {
  auto* p = app.add_subcommand("palette", "QZ.PAL: 256 colours of 8-bit red, green, blue");
  p->require_subcommand(1);
  auto args = std::make_shared<PaletteArgs>();

  auto* show = p->add_subcommand("show", "the palette as a PNG swatch of 16 x 16 colours");
  show->add_option("FILE", args->file, "the QZ.PAL")->required();
  show->add_option("OUT", args->out, "the PNG to write")->required();
  show->callback([args] { palette_show(*args); });

  auto* from_png = p->add_subcommand(
      "from-png", "a QZ.PAL from a PNG: an indexed PNG's palette, or the colours of another (at most 256)");
  from_png->add_option("IN", args->file, "the PNG")->required();
  from_png->add_option("OUT", args->out, "the QZ.PAL to write")->required();
  from_png->callback([args] { palette_from_png(*args); });
}

}  // namespace qz
