// qztool pcx: info, to-png, from-png.
#include <cstdio>

#include "engine/video/pcx.h"
#include "tools/lib/colour_map.h"
#include "tools/lib/pcx_writer.h"
#include "tools/qztool/commands.h"

namespace qz {

namespace {

// file is the input and out the output of whichever subcommand runs. palette has two meanings:
// to-png only colours the picture with it, while from-png matches the PNG's colours to it.
struct PcxArgs {
  std::string file, out, palette;
  bool dither = false;
};

// Why the bytes are no PCX file at all, the engine's subset or another
// (empty when they are one): the maker byte, a version, an encoding, bits
// per pixel and planes that PCX files have.
std::string not_a_pcx(const std::vector<std::uint8_t>& b) {
  // Comes first because the tests below read as far as byte 65.
  if (b.size() < 128) return "shorter than a PCX header (128 bytes)";
  const std::string no = "not a PCX file: ";
  if (b[0] != 10) return no + "it does not begin with the maker byte 10";
  if (b[1] > 5 || b[1] == 1) return no + "version " + std::to_string(b[1]) + " (PCX has 0, 2, 3, 4 and 5)";
  if (b[2] > 1) return no + "encoding " + std::to_string(b[2]) + " (PCX has 0 and 1)";
  if (b[3] != 1 && b[3] != 2 && b[3] != 4 && b[3] != 8) return no + std::to_string(b[3]) + " bits per pixel";
  if (b[65] < 1 || b[65] > 4) return no + std::to_string(b[65]) + " planes";
  return "";
}

// Fails only on files that are not PCX at all. One that the engine cannot decode is still
// described, with the reason on the "engine subset" line, so this command can explain what to-png
// refuses.
void pcx_info(const PcxArgs& a) {
  const auto bytes = read_whole_file(a.file);
  if (!bytes) fail("cannot read " + a.file + ": " + bytes.why());
  if (const std::string why = not_a_pcx(*bytes); !why.empty()) fail(a.file + ": " + why);
  const auto& b = *bytes;
  auto word = [&b](int o) { return b[o] | (b[o + 1] << 8); };
  // The same 16-bit arithmetic as in pcx_not_decodable. The two must stay alike, or the size
  // printed here would not be the one that was judged.
  const int w = static_cast<std::uint16_t>(word(8) - word(4) + 1);
  const int h = static_cast<std::uint16_t>(word(10) - word(6) + 1);
  const std::string why = pcx_not_decodable(b);
  // The trailer is one marker byte and 768 bytes of colours, 769 in all, and it may not reach into
  // the 128-byte header.
  const bool marker = b.size() >= 128 + 769 && b[b.size() - 769] == 0x0C;
  std::printf("file            %s (%zu bytes)\n", a.file.c_str(), b.size());
  std::printf("maker/version   %d / %d, encoding %d\n", b[0], b[1], b[2]);
  std::printf("window          (%d, %d) - (%d, %d): %d x %d\n", word(4), word(6), word(8), word(10), w, h);
  std::printf("planes, bits    %d plane(s) of %d bits, %d bytes per line\n", b[65], b[3], word(66));
  // Each side is capped by itself: 640 x 100 is shown as 320 x 100 (capped).
  std::printf("loads as        %d x %d%s\n", std::min(w, 320), std::min(h, 200),
              (w > 320 || h > 200) ? " (capped)" : "");
  // Both arms give a char pointer; the joined text of the second is a temporary that lasts until
  // printf is done.
  std::printf("engine subset   %s\n", why.empty() ? "yes: one 8-bit plane, lines of the picture's width"
                                                 : ("no: the engine will not decode this file correctly: " + why).c_str());
  std::printf("256-colour pal  %s\n", marker ? "yes (0x0C marker before the last 768 bytes)" : "no marker");
}

void pcx_to_png(const PcxArgs& a) {
  const auto bytes = read_whole_file(a.file);
  if (!bytes) fail("cannot read " + a.file + ": " + bytes.why());
  // The bytes are checked here, then load_pcx opens the file again by its path. The check has to
  // come first, so that data ending too early is reported with its row and not handed to the
  // decoder.
  const std::string why = pcx_not_decodable(*bytes);
  if (!why.empty()) fail(a.file + ": " + why);
  ImagePtr img = load_pcx(a.file.c_str());
  if (!img) fail("cannot read " + a.file + " as a PCX picture");
  // Stays all zero, which is black throughout, when the file yields no palette of its own; the
  // pixel numbers in the PNG are still right, and --palette gives them colours.
  Palette8 own{};
  if (auto p = read_pcx_palette(a.file.c_str())) std::copy(p->begin(), p->end(), own.begin());
  // The file's own colours are the fallback, so this can fail only when --palette names a file.
  const auto pal = palette_option(a.palette, own);
  if (!pal) fail("cannot read the palette " + a.palette + " (768 bytes)");
  write_image_png(*img, *pal, a.out);
}

// With --palette any PNG will do and its colours are matched; without it the PNG must be indexed,
// and its numbers and palette go over unchanged. Both ways read under the kScreenPicture limit and
// end in the same encoder.
void pcx_from_png(const PcxArgs& a) {
  IndexedPicture pic;
  if (const auto pal = palette_to_map(a.palette)) {
    const auto rgba = read_rgba_png(a.file, kScreenPicture);
    if (!rgba) fail(rgba.why());
    pic.width = rgba->width, pic.height = rgba->height;
    pic.pixels = map_to_palette(*rgba, *pal, ColourMapOptions{a.dither, false});
    // The pixels are now numbers into the target palette, so that one must be written, not the
    // PNG's own.
    pic.palette = *pal;
  } else {
    auto indexed = read_indexed_png(a.file, kScreenPicture);
    if (!indexed) fail(indexed.why());
    pic = std::move(*indexed);
  }
  const auto pcx = encode_pcx(pic);
  // The encoder reports a picture it cannot hold by returning no bytes. Testing this before the
  // write keeps an existing OUT from being replaced by an empty file.
  if (pcx.empty()) fail(a.file + ": the picture is too large for a PCX file");
  if (auto problem = write_whole_file(a.out, pcx)) fail("cannot write " + a.out + ": " + *problem);
}

}  // namespace

void add_pcx_commands(CLI::App& app) {
  auto* pcx = app.add_subcommand("pcx", "PCX pictures (one 8-bit plane, run-length coded)");
  pcx->require_subcommand(1);
  // Shared by the three callbacks, each of which holds a copy of the pointer, so the options'
  // references stay valid until the parse has run.
  auto args = std::make_shared<PcxArgs>();

  auto* info = pcx->add_subcommand("info", "describe a PCX file and whether the engine reads it");
  info->add_option("FILE", args->file, "the PCX file")->required();
  info->callback([args] { pcx_info(*args); });

  auto* to_png = pcx->add_subcommand("to-png", "decode a PCX file as the engine does, to an indexed PNG");
  to_png->add_option("FILE", args->file, "the PCX file")->required();
  to_png->add_option("OUT", args->out, "the PNG to write")->required();
  to_png->add_option("--palette", args->palette, "colour it with this QZ.PAL instead of the file's own palette");
  to_png->callback([args] { pcx_to_png(*args); });

  auto* from_png = pcx->add_subcommand(
      "from-png", "a PNG of at most 320 x 200 to a PCX file the engine reads, palette appended");
  from_png->add_option("IN", args->file, "the PNG (indexed, or any with --palette)")->required();
  from_png->add_option("OUT", args->out, "the PCX file to write")->required();
  // Adds --dither as well, which means nothing to to-png and is therefore not offered there.
  add_palette_mapping(from_png, args->palette, args->dither);
  from_png->callback([args] { pcx_from_png(*args); });
}

}  // namespace qz
