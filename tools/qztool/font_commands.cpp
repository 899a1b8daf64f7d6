// qztool font: render UTF-8 text through the engine's renderers, and a
// sheet of every glyph of every set.
#include <cstdlib>
#include <sstream>

#include "engine/text/font.h"
#include "engine/text/johab.h"
#include "engine/text/text.h"
#include "engine/video/pages.h"
#include "tools/qztool/commands.h"

namespace qz {

namespace {

struct FontArgs {
  std::string text, out, font = "QZ.FNT", palette, style = "0x8080";
  int shaded = -1;
  int colour = 15;
};

void load_font(const std::string& path) {
  font_alloc();
  vpc::DosFile f;
  if (!f.open(path) || f.length() < kFontFileBytes) fail(path + " is missing or shorter than 15616 bytes");
  font_load(path.c_str());
}

void font_render(const FontArgs& a) {
  load_font(a.font);
  const unsigned long style = std::strtoul(a.style.c_str(), nullptr, 0);
  auto page = std::make_unique<Page>();
  Page* saved = draw_target;
  draw_target = page.get();
  std::istringstream lines(a.text);
  int width = 0, row = 0;
  for (std::string line; std::getline(lines, line) && row < 11; ++row) {
    const auto j = utf8_to_johab(line);
    if (!j) fail("the text has a character with no Johab form: " + line);
    const auto y = static_cast<std::int16_t>(2 + row * 18);
    const std::uint16_t len = a.shaded >= 0 ? text_draw_shaded(2, y, j->c_str(), static_cast<std::uint8_t>(a.shaded))
                                            : text_draw(2, y, j->c_str(), static_cast<std::uint8_t>(a.colour),
                                                        static_cast<std::uint16_t>(style));
    int w = 0;
    for (std::size_t i = 0; i < len; ++i) {
      if (static_cast<unsigned char>((*j)[i]) >= 0x80) {
        w += 16;
        ++i;
      } else {
        w += 8;
      }
    }
    width = std::max(width, w);
  }
  draw_target = saved;
  const auto pal = palette_option(a.palette, default_vga_palette8());
  if (!pal) fail("cannot read the palette " + a.palette);
  IndexedPicture pic;
  pic.width = std::min(320, width + 4);
  pic.height = std::min(200, row * 18 + 4);
  pic.palette = *pal;
  for (int y = 0; y < pic.height; ++y) {
    pic.pixels.insert(pic.pixels.end(), page->pixels + y * 320, page->pixels + y * 320 + pic.width);
  }
  if (!write_indexed_png(a.out, pic)) fail("cannot write " + a.out);
  font_free();
}

// Every glyph on a grid: 256 ASCII glyphs in 8 rows of 32, then the 8
// initial, 4 medial and 4 final sets, one set a row.
void font_sheet(const FontArgs& a) {
  load_font(a.font);
  IndexedPicture pic;
  pic.width = 28 * 18 + 2;
  pic.height = 8 * 18 + 16 * 18 + 4;
  pic.pixels.assign(static_cast<std::size_t>(pic.width) * pic.height, 0);
  pic.palette.fill(0);
  for (int i = 0; i < 3; ++i) pic.palette[3 + i] = 255;    // 1: ink
  pic.palette[6] = 60, pic.palette[7] = 60, pic.palette[8] = 90;  // 2: cell
  auto cell = [&pic](int x0, int y0, const std::uint8_t* g, int bytes_per_row) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < bytes_per_row * 8; ++x) {
        const bool ink = g[y * bytes_per_row + x / 8] & (0x80 >> (x % 8));
        pic.pixels[static_cast<std::size_t>(y0 + y) * pic.width + x0 + x] = ink ? 1 : 2;
      }
    }
  };
  for (int ch = 0; ch < 256; ++ch) cell(2 + (ch % 32) * 10, 2 + (ch / 32) * 18, font.ascii + ch * 16, 1);
  int row = 8;
  for (int s = 0; s < 8; ++s, ++row) {
    for (int n = 0; n < 20; ++n) cell(2 + n * 18, 2 + row * 18, font.initial + (s * 20 + n) * 32, 2);
  }
  for (int s = 0; s < 4; ++s, ++row) {
    for (int n = 0; n < 22; ++n) cell(2 + n * 18, 2 + row * 18, font.medial + (s * 22 + n) * 32, 2);
  }
  for (int s = 0; s < 4; ++s, ++row) {
    for (int n = 0; n < 28; ++n) cell(2 + n * 18, 2 + row * 18, font.final + (s * 28 + n) * 32, 2);
  }
  if (!write_indexed_png(a.out, pic)) fail("cannot write " + a.out);
  font_free();
}

}  // namespace

void add_font_commands(CLI::App& app) {
  auto* f = app.add_subcommand("font", "the Johab font: text through the engine's renderers, and its glyph sheet");
  f->require_subcommand(1);
  auto args = std::make_shared<FontArgs>();

  auto* render = f->add_subcommand("render", "draw UTF-8 text (lines split at new lines) into a PNG");
  render->add_option("TEXT", args->text, "the text")->required();
  render->add_option("OUT", args->out, "the PNG to write")->required();
  render->add_option("--font", args->font, "the font file (default QZ.FNT)");
  render->add_option("--style", args->style, "text_draw's style word (default 0x8080: solid, outlined in 128)");
  render->add_option("--colour", args->colour, "the base colour (default 15)");
  render->add_option("--shaded", args->shaded, "draw with text_draw_shaded from this base colour instead");
  render->add_option("--palette", args->palette, "colour it with this QZ.PAL (default: the VGA's own)");
  render->callback([args] { font_render(*args); });

  auto* sheet = f->add_subcommand("sheet", "every glyph of every set on one PNG");
  sheet->add_option("OUT", args->out, "the PNG to write")->required();
  sheet->add_option("--font", args->font, "the font file (default QZ.FNT)");
  sheet->callback([args] { font_sheet(*args); });
}

}  // namespace qz
