// Builds the free demo data set into a folder: QZ.PAL, the five pictures,
// DEMO.IMG, QZ.MUS (from the scores in songs/) and QZ.CFG. Everything it
// writes is read back the way the programs read it, and the build fails
// if a piece does not come back as it was meant.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "assets/demo_kit/art.h"
#include "engine/resource/pack.h"
#include "engine/video/pcx.h"
#include "tools/lib/pack_writer.h"
#include "tools/lib/pcx_writer.h"
#include "tools/lib/png_io.h"
#include "tools/lib/score.h"
#include "tools/lib/song_walk.h"

namespace {

// Set by main before the first write; write and path put it in front of each name.
std::string out_dir;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "make_demo_kit: %s\n", why.c_str());
  std::exit(1);
}

// An unreadable file ends the build, but an empty one comes back as an empty vector, so a caller
// that needs a least size checks it.
std::vector<std::uint8_t> read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream closes on return, so picture and pack can reopen the file by name and find all its
// bytes.
void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(out_dir + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) die("cannot write " + name);
}

std::string path(const std::string& name) { return out_dir + "/" + name; }

void picture(const std::string& name, const kit::Picture& pic, const kit::Palette8& pal) {
  qz::IndexedPicture ip;
  ip.width = pic.w;
  ip.height = pic.h;
  ip.pixels = pic.px;
  std::copy(pal.begin(), pal.end(), ip.palette.begin());
  write(name, qz::encode_pcx(ip));
  const ImagePtr back = load_pcx(path(name).c_str());
  // Sizes are compared first because std::equal takes its length from pic.px alone and would read
  // past a smaller decoded image. The palette is not part of this comparison.
  if (!back || image_width(*back) != pic.w || image_height(*back) != pic.h ||
      !std::equal(pic.px.begin(), pic.px.end(), image_pixels(*back))) {
    die(name + " does not decode to its picture");
  }
}

// Width and height as 16-bit values, low byte first, then the pixels row by row: a width of 320
// becomes 0x40, 0x01.
std::vector<std::uint8_t> image_entry(const kit::Picture& p) {
  std::vector<std::uint8_t> e = {static_cast<std::uint8_t>(p.w), static_cast<std::uint8_t>(p.w >> 8),
                                 static_cast<std::uint8_t>(p.h), static_cast<std::uint8_t>(p.h >> 8)};
  e.insert(e.end(), p.px.begin(), p.px.end());
  return e;
}

void pack(const std::string& name, const std::vector<qz::PackEntry>& entries) {
  const auto bytes = qz::build_pack(entries);
  if (!bytes) die(name + ": " + bytes.why());
  write(name, *bytes);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const BlockPtr e = pack_load_entry(path(name).c_str(), static_cast<std::int16_t>(i));
    // An entry without data must load as null; one with data must match byte for byte.
    if (!entries[i] ? e != nullptr : (!e || *e != *entries[i])) die(name + " entry " + std::to_string(i) + " does not load back");
  }
}

// The desktop icon: the logo's first letter, outline and shading, filling
// a square.
void icon(const std::string& file, const kit::Picture& logo, const kit::Palette8& pal) {
  constexpr int kSize = 128;
  const int letter_w = 8 * 4 + 2, letter_h = logo.h;  // up to the next letter's outline
  qz::IndexedPicture ip;
  ip.width = ip.height = kSize;
  ip.pixels.assign(kSize * kSize, 0);
  std::copy(pal.begin(), pal.end(), ip.palette.begin());
  // Logo pixels per icon pixel, used on both axes to keep the letter's proportions. A logo 64 high
  // would give 0.5, so the 34-pixel letter would be 68 wide and start at column 30.
  const double step = double(letter_h) / kSize;
  const int left = (kSize - static_cast<int>(letter_w / step)) / 2;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int sx = static_cast<int>((x - left) * step), sy = static_cast<int>(y * step);
      // The cast truncates toward zero, so just left of the letter -0.5 becomes 0; without x >=
      // left, column 0 would be drawn again there. Pixels outside the letter keep index 0.
      if (x >= left && sx < letter_w && sy < letter_h) ip.pixels[y * kSize + x] = logo.px[sy * logo.w + sx];
    }
  }
  // The file name is used as given, not placed under out_dir.
  if (auto problem = qz::write_indexed_png(file, ip)) die("cannot write " + file + ": " + *problem);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: make_demo_kit OUTPUT_FOLDER FONT_FILE SONG_FOLDER [ICON.png]\n");
    return 2;
  }
  out_dir = argv[1];
  const std::vector<std::uint8_t> font = read(argv[2]);
  // 256 glyphs of 16 bytes, the ASCII part that make_font puts first in QZ.FNT.
  if (font.size() < 4096) die("the font is short");
  const std::string songs = argv[3];

  // One palette serves QZ.PAL, the pictures and the icon, so an index means the same colour in
  // each.
  const kit::Palette8 pal = kit::make_palette();
  write("QZ.PAL", std::vector<std::uint8_t>(pal.begin(), pal.end()));
  picture("OPEN1.PCX", kit::open1(), pal);
  picture("SPACE.PCX", kit::space(), pal);
  picture("DEMO02.PCX", kit::demo02(), pal);
  picture("DEMO03.PCX", kit::demo03(), pal);
  picture("SPACE02.PCX", kit::space02(), pal);

  std::vector<qz::PackEntry> images;
  const std::vector<kit::Picture> sprites = kit::sprites(font);
  for (const kit::Picture& s : sprites) images.emplace_back(image_entry(s));
  pack("DEMO.IMG", images);
  // Sprite 0 is the logo that the icon is cut from.
  if (argc == 5) icon(argv[4], sprites.at(0), pal);

  // Entries 0-9 are not played by these programs: a bar of silence each.
  const kit::ScoreResult rest = kit::compile_score("part 0 1: r/16\n");
  std::vector<qz::PackEntry> music(10, *rest);
  // The order here fixes the entry numbers: after the ten rests, opening is 10 and ending is 14.
  // Moving a name changes which song a number plays.
  for (const char* name : {"opening", "space", "takeoff", "title", "ending"}) {
    const auto text = read(songs + "/" + name + ".score");
    const kit::ScoreResult s = kit::compile_score(std::string(text.begin(), text.end()));
    if (!s) die(std::string(name) + ".score " + s.why());
    const qz::SongWalk walk = qz::walk_song(*s, 600);
    if (!walk.ended) die(std::string(name) + " does not come to its end");
    std::printf("make_demo_kit: %s plays %.1f s\n", name, walk.seconds);
    music.emplace_back(*s);
  }
  pack("QZ.MUS", music);
  write("QZ.CFG", {'1', ' ', '1', '0', '0', ' ', '1', '\n'});
  return 0;
}
