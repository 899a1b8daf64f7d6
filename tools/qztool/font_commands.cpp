// qztool font: render UTF-8 text through the engine's renderers, a sheet
// of every glyph of every set, and a sheet back to a font file.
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

// The drawn width of a Johab string: 8 pixels a one-byte character, 16 a
// Hangul code.
int johab_width(const std::string& j) {
  int w = 0;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const bool wide = static_cast<unsigned char>(j[i]) >= 0x80;
    w += wide ? 16 : 8;
    i += wide;
  }
  return w;
}

// Every line, as wide as it is: each is drawn in pieces that fit the
// 320-pixel page, and the pieces' pixels are laid side by side.
void font_render(const FontArgs& a) {
  load_font(a.font);
  const auto style = static_cast<std::uint16_t>(std::strtoul(a.style.c_str(), nullptr, 0));
  std::vector<std::string> lines;
  std::istringstream in(a.text);
  for (std::string line; std::getline(in, line);) {
    const auto j = utf8_to_johab(line);
    if (!j) fail("the text has a character with no Johab form: " + line);
    lines.push_back(*j);
  }
  if (lines.empty()) usage_error("font render: the text is empty");
  constexpr int kMargin = 2, kLineHeight = 18, kPieceWidth = 256;
  int width = 0;
  for (const auto& j : lines) width = std::max(width, johab_width(j));
  IndexedPicture pic;
  pic.width = width + 2 * kMargin;
  pic.height = static_cast<int>(lines.size()) * kLineHeight + 2 * kMargin;
  if (std::size_t(pic.width) * pic.height > 64u << 20) fail("the text is too large to render");
  pic.pixels.assign(std::size_t(pic.width) * pic.height, 0);
  auto page = std::make_unique<Page>();
  Page* saved = draw_target;
  draw_target = page.get();
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const std::string& j = lines[row];
    for (std::size_t at = 0, x = 0; at < j.size();) {
      // A piece of whole characters, at most kPieceWidth pixels.
      std::size_t end = at;
      int w = 0;
      while (end < j.size()) {
        const int cw = static_cast<unsigned char>(j[end]) >= 0x80 ? 16 : 8;
        if (w + cw > kPieceWidth) break;
        w += cw;
        end += cw / 8;
      }
      const std::string piece = j.substr(at, end - at);
      page_fill(page.get(), 0);
      const auto y = static_cast<std::int16_t>(kMargin);
      if (a.shaded >= 0) {
        text_draw_shaded(kMargin * 4, y, piece.c_str(), static_cast<std::uint8_t>(a.shaded));
      } else {
        text_draw(kMargin * 4, y, piece.c_str(), static_cast<std::uint8_t>(a.colour), style);
      }
      // The piece and the outline around it onto the picture.
      for (int py = 0; py < kLineHeight + 2 * kMargin; ++py) {
        const int oy = static_cast<int>(row) * kLineHeight + py;
        if (oy >= pic.height) break;
        for (int px = 0; px < w + 4 * kMargin; ++px) {
          const int ox = static_cast<int>(x) + kMargin + px - kMargin * 4;
          const std::uint8_t v = page->pixels[py * kScreenWidth + px];
          if (v && ox >= 0 && ox < pic.width) pic.pixels[std::size_t(oy) * pic.width + ox] = v;
        }
      }
      x += static_cast<std::size_t>(w);
      at = end;
    }
  }
  draw_target = saved;
  const auto pal = palette_option(a.palette, default_vga_palette8());
  if (!pal) fail("cannot read the palette " + a.palette);
  pic.palette = *pal;
  if (auto problem = write_indexed_png(a.out, pic)) fail("cannot write " + a.out + ": " + *problem);
  font_free();
}

// The glyph sheet: every glyph on a grid, 256 ASCII glyphs in 8 rows of
// 32, then the 8 initial, 4 medial and 4 final sets, one set a row. Ink is
// colour 1 (white), the rest of a cell colour 2, the gaps colour 0.
constexpr int kSheetWidth = 28 * 18 + 2, kSheetHeight = 8 * 18 + 16 * 18 + 4;

// Calls cell(x0, y0, bytes_per_row, offset) for each glyph, with its place
// on the sheet and its offset in the font file.
template <typename Cell>
void sheet_cells(Cell cell) {
  for (int ch = 0; ch < 256; ++ch) cell(2 + (ch % 32) * 10, 2 + (ch / 32) * 18, 1, ch * 16);
  int row = 8, offset = kFontAsciiBytes;
  const struct {
    int sets, glyphs;
  } banks[] = {{8, 20}, {4, 22}, {4, 28}};  // initial, medial, final
  for (const auto& bank : banks) {
    for (int s = 0; s < bank.sets; ++s, ++row) {
      for (int n = 0; n < bank.glyphs; ++n, offset += 32) cell(2 + n * 18, 2 + row * 18, 2, offset);
    }
  }
}

// The font file's bytes as the programs load them.
std::vector<std::uint8_t> font_file_bytes(const std::string& path) {
  load_font(path);
  std::vector<std::uint8_t> bytes(font.ascii, font.ascii + kFontAsciiBytes);
  bytes.insert(bytes.end(), font.initial, font.initial + 8 * 20 * 32);
  bytes.insert(bytes.end(), font.medial, font.medial + 4 * 22 * 32);
  bytes.insert(bytes.end(), font.final, font.final + 4 * 28 * 32);
  font_free();
  return bytes;
}

void font_sheet(const FontArgs& a) {
  const std::vector<std::uint8_t> bytes = font_file_bytes(a.font);
  IndexedPicture pic;
  pic.width = kSheetWidth;
  pic.height = kSheetHeight;
  pic.pixels.assign(static_cast<std::size_t>(pic.width) * pic.height, 0);
  pic.palette.fill(0);
  for (int i = 0; i < 3; ++i) pic.palette[3 + i] = 255;          // 1: ink
  pic.palette[6] = 60, pic.palette[7] = 60, pic.palette[8] = 90;  // 2: cell
  sheet_cells([&](int x0, int y0, int bytes_per_row, int offset) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < bytes_per_row * 8; ++x) {
        const bool ink = bytes[offset + y * bytes_per_row + x / 8] & (0x80 >> (x % 8));
        pic.pixels[static_cast<std::size_t>(y0 + y) * pic.width + x0 + x] = ink ? 1 : 2;
      }
    }
  });
  if (auto problem = write_indexed_png(a.out, pic)) fail("cannot write " + a.out + ": " + *problem);
}

// A sheet (as `font sheet` draws it, edited in any paint program) back to
// the font file: a pixel is ink when its colour is light.
void font_build(const FontArgs& a) {
  const auto read = read_rgba_png(a.text, PngLimit{kSheetWidth, kSheetHeight, kSheetWidth * kSheetHeight, "a glyph sheet"});
  if (!read) fail(read.why());
  const RgbaPicture& pic = *read;
  if (pic.width != kSheetWidth || pic.height != kSheetHeight) {
    fail(a.text + ": a glyph sheet is " + std::to_string(kSheetWidth) + " x " + std::to_string(kSheetHeight) +
         ", not " + std::to_string(pic.width) + " x " + std::to_string(pic.height));
  }
  std::vector<std::uint8_t> bytes(kFontFileBytes, 0);
  sheet_cells([&](int x0, int y0, int bytes_per_row, int offset) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < bytes_per_row * 8; ++x) {
        const std::uint8_t* p = pic.pixels.data() + (static_cast<std::size_t>(y0 + y) * pic.width + x0 + x) * 4;
        const bool ink = p[3] >= 128 && p[0] * 299 + p[1] * 587 + p[2] * 114 >= 128 * 1000;
        if (ink) bytes[offset + y * bytes_per_row + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  });
  if (auto problem = write_whole_file(a.out, bytes)) fail("cannot write " + a.out + ": " + *problem);
}

// text_draw's style word: a number (0x... for hexadecimal) of 16 bits.
std::string check_style(const std::string& text) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  if (text.empty() || *end || text[0] == '-' || v > 0xFFFF) return "a 16-bit number such as 0x8080, not " + text;
  return "";
}

}  // namespace

void add_font_commands(CLI::App& app) {
  auto* f = app.add_subcommand("font", "the Johab font: text through the engine's renderers, its glyph sheet and back");
  f->require_subcommand(1);
  auto args = std::make_shared<FontArgs>();

  auto* render = f->add_subcommand("render", "draw UTF-8 text (lines split at new lines) into a PNG");
  render->add_option("TEXT", args->text, "the text")->required();
  render->add_option("OUT", args->out, "the PNG to write")->required();
  render->add_option("--font", args->font, "the font file (default QZ.FNT)");
  render->add_option("--style", args->style, "text_draw's style word (default 0x8080: solid, outlined in 128)")
      ->check(CLI::Validator(check_style, "STYLE"));
  render->add_option("--colour", args->colour, "the base colour, 0-255 (default 15)")->check(CLI::Range(0, 255));
  render->add_option("--shaded", args->shaded, "draw with text_draw_shaded from this base colour (0-255) instead")
      ->check(CLI::Range(0, 255));
  render->add_option("--palette", args->palette, "colour it with this QZ.PAL (default: the VGA's own)");
  render->callback([args] { font_render(*args); });

  auto* sheet = f->add_subcommand("sheet", "every glyph of every set on one PNG");
  sheet->add_option("OUT", args->out, "the PNG to write")->required();
  sheet->add_option("--font", args->font, "the font file (default QZ.FNT)");
  sheet->callback([args] { font_sheet(*args); });

  auto* build = f->add_subcommand("build", "a glyph sheet (as font sheet draws it, edited) back to a font file");
  build->add_option("SHEET", args->text, "the sheet PNG; light pixels are ink")->required();
  build->add_option("OUT", args->out, "the font file to write (QZ.FNT)")->required();
  build->callback([args] { font_build(*args); });
}

}  // namespace qz
