// qztool: inspect, convert and build the data files of intro and ending.
#include "tools/qztool/commands.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/devices/vga.h"
#include "platform/host/version.h"

namespace qz {

std::optional<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_whole_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::optional<Palette8> palette_option(const std::string& path, const Palette8& fallback) {
  if (path.empty()) return fallback;
  const auto bytes = read_whole_file(path);
  if (!bytes || bytes->size() < 768) return std::nullopt;
  Palette8 p;
  std::copy_n(bytes->begin(), 768, p.begin());
  return p;
}

Palette8 default_vga_palette8() {
  Palette8 p;
  const auto& vga = vpc::default_vga_palette();
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(vga[i] << 2 | vga[i] >> 4);
  return p;
}

void write_image_png(const Image& img, const Palette8& palette, const std::string& out) {
  IndexedPicture pic;
  pic.width = image_width(img);
  pic.height = image_rows_present(img);
  if (pic.width == 0 || pic.height == 0) fail(out + ": the picture is empty");
  pic.pixels.assign(image_pixels(img), image_pixels(img) + std::size_t(pic.width) * pic.height);
  pic.palette = palette;
  if (!write_indexed_png(out, pic)) fail("cannot write " + out);
}

ImagePtr read_image_png(const std::string& path) {
  IndexedPicture pic;
  std::string error;
  if (!read_indexed_png(path, pic, error)) fail(error);
  if (pic.width > 65535 || pic.height > 65535) fail(path + ": too large for an Image record");
  ImagePtr img = image_new(static_cast<std::uint16_t>(pic.width), static_cast<std::uint16_t>(pic.height));
  std::copy(pic.pixels.begin(), pic.pixels.end(), image_pixels(*img));
  return img;
}

void fail(const std::string& message) {
  std::fprintf(stderr, "qztool: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace qz

int main(int argc, char** argv) {
  CLI::App app{"qztool: inspect, convert and build the data files of intro and ending"};
  app.require_subcommand(1);
  qz::add_pcx_commands(app);
  qz::add_img_commands(app);
  qz::add_pack_commands(app);
  qz::add_song_commands(app);
  qz::add_font_commands(app);
  qz::add_kit_commands(app);
  app.set_version_flag("--version", vpc::version_text("qztool"), "the version and the commit it was built from");
  CLI11_PARSE(app, argc, argv);
  return 0;
}
