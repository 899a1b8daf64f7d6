// qztool img: Image records (16-bit width, 16-bit height, pixels) to and from PNG.
#include "engine/video/image.h"
#include "tools/qztool/commands.h"

namespace qz {

namespace {

struct ImgArgs {
  std::string file, out, palette;
  bool dither = false;
};

// fail does not return, so what follows each check can use the value. A record cut short is still
// converted: with 150 whole rows of the 200 in its header, it gets a note and those 150 are
// written.
void img_to_png(const ImgArgs& a) {
  const auto bytes = read_whole_file(a.file);
  if (!bytes) fail("cannot read " + a.file + ": " + bytes.why());
  const Image& img = *bytes;
  const int rows = image_rows_present(img);
  if (image_width(img) == 0 || rows == 0) fail(a.file + ": not an Image record (or an empty one)");
  if (rows < image_height(img)) {
    note(a.file + " holds " + std::to_string(rows) + " of its " + std::to_string(image_height(img)) +
         " rows; writing those");
  }
  const auto pal = palette_option(a.palette, default_vga_palette8());
  if (!pal) fail("cannot read the palette " + a.palette + " (768 bytes)");
  write_image_png(img, *pal, a.out);
}

// An empty palette path gives no palette, and the PNG's indices are then kept as they are.
// read_image_png ends the tool itself on a bad file, and it runs before write_whole_file is
// entered, so a bad PNG leaves an existing output file alone.
void img_from_png(const ImgArgs& a) {
  const auto pal = palette_to_map(a.palette);
  if (auto problem = write_whole_file(a.out, *read_image_png(a.file, pal, a.dither))) {
    fail("cannot write " + a.out + ": " + *problem);
  }
}

}  // namespace

void add_img_commands(CLI::App& app) {
  auto* img = app.add_subcommand("img", "Image records: 16-bit width, 16-bit height, then the pixels");
  img->require_subcommand(1);
  // The options write into this object when the command line is parsed, after this function has
  // returned; the callbacks hold it by value to keep it alive. Both subcommands can share it
  // because exactly one is accepted.
  auto args = std::make_shared<ImgArgs>();

  auto* to_png = img->add_subcommand("to-png", "an Image record to an indexed PNG");
  to_png->add_option("FILE", args->file, "the Image record")->required();
  to_png->add_option("OUT", args->out, "the PNG to write")->required();
  to_png->add_option("--palette", args->palette, "colour it with this QZ.PAL (default: the VGA's own palette)");
  to_png->callback([args] { img_to_png(*args); });

  auto* from_png = img->add_subcommand("from-png", "a PNG to an Image record (an indexed PNG index for index)");
  from_png->add_option("IN", args->file, "the PNG")->required();
  from_png->add_option("OUT", args->out, "the Image record to write")->required();
  add_palette_mapping(from_png, args->palette, args->dither);
  from_png->callback([args] { img_from_png(*args); });
}

}  // namespace qz
