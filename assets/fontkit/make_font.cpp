// Makes the font kit: QZ.FNT (ASCII glyphs and the Hangul jamo sets), its
// split form QZHAN.FNT + QZASC.FNT, and the 8x8 QZ8X8.FNT, from free fonts
// in Debian's packages (see SOURCES.md).
//
// Hangul: Noto Sans CJK KR composes any initial + vowel (+ final) sequence
// of conjoining jamo from positional jamo glyphs. Shaping all 11172
// sequences (with the precomposed syllables hidden from the font, or the
// shaper would turn them back into syllables) gives every syllable already
// split into its pieces, each drawn where the font puts it. Each of the
// font file's jamo slots then takes the piece that differs least from all
// the pieces the syllables using that slot were drawn with, its long
// two-pixel stems made one pixel thick.
//
// ASCII: Terminus 8x16, the 256 glyphs of code page 437.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/hangul.h"
#include "engine/text/johab.h"

namespace {

using Wide = std::array<std::uint8_t, 32>;

constexpr int kBaseline = 14;  // of the 16 rows: Noto's ascender at 16 pixels

// Code page 437 in Unicode.
constexpr std::uint16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "make_font: %s\n", why.c_str());
  std::exit(1);
}

// The face's glyph at pixel (ox, baseline oy) OR-ed into a 16x16 cell.
void blit_glyph(FT_Face face, unsigned gid, int ox, Wide& cell) {
  if (FT_Load_Glyph(face, gid, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return;
  const FT_Bitmap& b = face->glyph->bitmap;
  const int left = ox + face->glyph->bitmap_left, top = kBaseline - face->glyph->bitmap_top;
  for (unsigned r = 0; r < b.rows; ++r) {
    for (unsigned c = 0; c < b.width; ++c) {
      if (!(b.buffer[r * b.pitch + c / 8] & (0x80 >> (c % 8)))) continue;
      const int x = left + static_cast<int>(c), y = top + static_cast<int>(r);
      if (x >= 0 && x < 16 && y >= 0 && y < 16) cell[y * 2 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
}

// The sub-font's character map leaves out the precomposed syllables.
hb_bool_t nominal_glyph(hb_font_t* font, void*, hb_codepoint_t u, hb_codepoint_t* glyph, void*) {
  if (u >= 0xAC00 && u <= 0xD7A3) return false;
  return hb_font_get_nominal_glyph(hb_font_get_parent(font), u, glyph);
}

int distance(const Wide& a, const Wide& b) {
  int d = 0;
  for (int i = 0; i < 32; ++i) d += std::popcount(static_cast<unsigned>(a[i] ^ b[i]));
  return d;
}

// The candidate nearest to all the others.
Wide medoid(const std::vector<Wide>& c) {
  if (c.empty()) return Wide{};
  std::size_t best = 0;
  long best_sum = -1;
  for (std::size_t i = 0; i < c.size(); ++i) {
    long sum = 0;
    for (const Wide& o : c) sum += distance(c[i], o);
    if (best_sum < 0 || sum < best_sum) {
      best_sum = sum;
      best = i;
    }
  }
  return c[best];
}

bool ink(const Wide& g, int x, int y) {
  return x >= 0 && x < 16 && y >= 0 && y < 16 && (g[y * 2 + x / 8] & (0x80 >> (x % 8)));
}
void clear(Wide& g, int x, int y) { g[y * 2 + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8))); }

// Strokes two pixels thick over a long run become one pixel thick, as a
// bitmap font's strokes are: vertical ones lose their right column,
// horizontal ones their lower row. Short runs (joints, dots) stay.
Wide thin_stems(Wide g) {
  constexpr int kLongRun = 6;
  const Wide src = g;
  for (int x = 0; x + 1 < 16; ++x) {
    for (int y = 0; y < 16;) {
      int n = 0;
      while (y + n < 16 && ink(src, x, y + n) && ink(src, x + 1, y + n) && !ink(src, x - 1, y + n) &&
             !ink(src, x + 2, y + n)) {
        ++n;
      }
      if (n >= kLongRun) {
        for (int k = 0; k < n; ++k) clear(g, x + 1, y + k);
      }
      y += n ? n : 1;
    }
  }
  const Wide mid = g;
  for (int y = 0; y + 1 < 16; ++y) {
    for (int x = 0; x < 16;) {
      int n = 0;
      while (x + n < 16 && ink(mid, x + n, y) && ink(mid, x + n, y + 1) && !ink(mid, x + n, y - 1) &&
             !ink(mid, x + n, y + 2)) {
        ++n;
      }
      if (n >= kLongRun) {
        for (int k = 0; k < n; ++k) clear(g, x + k, y + 1);
      }
      x += n ? n : 1;
    }
  }
  return g;
}

void make_hangul(const char* noto, std::vector<std::uint8_t>& initial, std::vector<std::uint8_t>& medial,
                 std::vector<std::uint8_t>& final) {
  FT_Library ft;
  if (FT_Init_FreeType(&ft)) die("FreeType does not start");
  FT_Face face = nullptr;
  for (long index = 0;; ++index) {  // the collection's Korean face
    FT_Face f;
    if (FT_New_Face(ft, noto, index, &f)) break;
    if (f->family_name && std::strstr(f->family_name, "KR")) {
      face = f;
      break;
    }
    FT_Done_Face(f);
  }
  if (!face) die(std::string("no Korean face in ") + noto);
  FT_Set_Pixel_Sizes(face, 0, 16);
  hb_font_t* parent = hb_ft_font_create_referenced(face);
  hb_font_t* font = hb_font_create_sub_font(parent);
  hb_font_funcs_t* funcs = hb_font_funcs_create();
  hb_font_funcs_set_nominal_glyph_func(funcs, nominal_glyph, nullptr, nullptr);
  hb_font_set_funcs(font, funcs, nullptr, nullptr);

  std::vector<Wide> cand_initial(8 * 20), cand_medial(4 * 22), cand_final(4 * 28);
  std::vector<std::vector<Wide>> ci(8 * 20), cm(4 * 22), cf(4 * 28);
  hb_buffer_t* buf = hb_buffer_create();
  int split = 0;
  for (int l = 0; l < 19; ++l) {
    for (int v = 0; v < 21; ++v) {
      for (int t = 0; t < 28; ++t) {
        hb_buffer_clear_contents(buf);
        const hb_codepoint_t seq[3] = {0x1100u + l, 0x1161u + v, 0x11A7u + t};
        hb_buffer_add_codepoints(buf, seq, t ? 3 : 2, 0, t ? 3 : 2);
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, HB_SCRIPT_HANGUL);
        hb_buffer_set_language(buf, hb_language_from_string("ko", -1));
        hb_shape(font, buf, nullptr, 0);
        unsigned n = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        if (n != static_cast<unsigned>(t ? 3 : 2)) continue;  // not split into its pieces
        ++split;
        Wide pieces[3] = {};
        long pen = 0;
        for (unsigned g = 0; g < n; ++g) {
          const int ox = static_cast<int>(std::lround((pen + pos[g].x_offset) / 64.0));
          blit_glyph(face, info[g].codepoint, ox, pieces[g]);
          pen += pos[g].x_advance;
        }
        // Where this syllable's pieces go in the font file.
        const std::string code = *utf8_to_johab([&] {
          const long cp = 0xAC00 + (l * 21 + v) * 28 + t;
          std::string s;
          s += static_cast<char>(0xE0 | (cp >> 12));
          s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          s += static_cast<char>(0x80 | (cp & 0x3F));
          return s;
        }());
        const JamoChoice c = hangul_split(static_cast<std::uint8_t>(code[0]), static_cast<std::uint8_t>(code[1]));
        ci[c.initial_set * 20 + c.initial].push_back(pieces[0]);
        cm[c.medial_set * 22 + c.medial].push_back(pieces[1]);
        if (t) cf[c.final_set * 28 + c.final].push_back(pieces[2]);
      }
    }
  }
  if (split < 11000) die("the font did not split the syllables into jamo (" + std::to_string(split) + ")");
  auto fill = [](const std::vector<std::vector<Wide>>& cands, std::vector<std::uint8_t>& bank) {
    bank.assign(cands.size() * 32, 0);
    for (std::size_t s = 0; s < cands.size(); ++s) {
      const Wide w = thin_stems(medoid(cands[s]));
      std::memcpy(bank.data() + s * 32, w.data(), 32);
    }
  };
  fill(ci, initial);
  fill(cm, medial);
  fill(cf, final);
  hb_buffer_destroy(buf);
  hb_font_funcs_destroy(funcs);
  hb_font_destroy(font);
  hb_font_destroy(parent);
  FT_Done_FreeType(ft);
}

void make_ascii(const char* terminus, std::vector<std::uint8_t>& ascii, std::vector<std::uint8_t>& small) {
  FT_Library ft;
  FT_Face face;
  if (FT_Init_FreeType(&ft) || FT_New_Face(ft, terminus, 0, &face)) die(std::string("cannot open ") + terminus);
  FT_Set_Pixel_Sizes(face, 8, 16);
  ascii.assign(4096, 0);
  for (int ch = 1; ch < 256; ++ch) {  // glyph 0 stays blank, as on a code page
    const unsigned gid = FT_Get_Char_Index(face, kCp437[ch]);
    if (!gid || FT_Load_Glyph(face, gid, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
    const FT_Bitmap& b = face->glyph->bitmap;
    const int top = 12 - face->glyph->bitmap_top;  // Terminus 16: baseline at row 12
    for (unsigned r = 0; r < b.rows; ++r) {
      const int y = top + static_cast<int>(r);
      if (y >= 0 && y < 16) ascii[ch * 16 + y] = b.buffer[r * b.pitch] >> face->glyph->bitmap_left;
    }
  }
  // The 8x8 layer: each pair of rows of the 8x16 glyph made one.
  small.assign(1048, 0);
  for (int ch = 0; ch < 1048 / 8; ++ch) {
    for (int r = 0; r < 8; ++r) small[ch * 8 + r] = ascii[ch * 16 + 2 * r] | ascii[ch * 16 + 2 * r + 1];
  }
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
}

void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    die("cannot write " + path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_font NOTO_SANS_CJK.ttc TERMINUS_16.pcf.gz OUTPUT_FOLDER\n");
    return 2;
  }
  std::vector<std::uint8_t> initial, medial, final, ascii, small;
  make_hangul(argv[1], initial, medial, final);
  make_ascii(argv[2], ascii, small);
  std::vector<std::uint8_t> hangul = initial;
  hangul.insert(hangul.end(), medial.begin(), medial.end());
  hangul.insert(hangul.end(), final.begin(), final.end());
  std::vector<std::uint8_t> whole = ascii;
  whole.insert(whole.end(), hangul.begin(), hangul.end());
  const std::string dir = argv[3];
  write(dir + "/QZ.FNT", whole);
  write(dir + "/QZHAN.FNT", hangul);
  write(dir + "/QZASC.FNT", ascii);
  write(dir + "/QZ8X8.FNT", small);
  return 0;
}
