// qztool pack: list, extract, build. Image entries go to and from indexed
// PNG files by the file name's ending.
#include <cstdio>

#include "engine/resource/pack.h"
#include "tools/lib/pack_writer.h"
#include "tools/qztool/commands.h"

namespace qz {

namespace {

// One struct serves all three subcommands. That works because exactly one of them runs, so a field
// such as file or out holds only what that one was given.
struct PackArgs {
  std::string file, out, palette;
  int index = 0;
  bool dither = false;
  std::vector<std::string> inputs;
};

// A name that is nothing but ".png" does not count as a picture.
bool is_png(const std::string& name) { return name.size() > 4 && has_extension(name, ".png"); }

void pack_list(const PackArgs& a) {
  const auto bytes = read_whole_file(a.file);
  if (!bytes || bytes->size() < 2) fail("cannot read " + a.file + " as a pack");
  const int count = pack_count(a.file.c_str());
  // A pack's table and at least one of its entries lie inside the file.
  if (2 + 4 * std::size_t(count) > bytes->size()) {
    fail(a.file + " is not a resource pack: its table of " + std::to_string(count) + " entries is longer than the file");
  }
  // An entry lies inside when it starts after the table and its length fits.
  const std::size_t table_end = 2 + 4 * std::size_t(count);
  // A pack of no entries is accepted; otherwise the loop runs until it finds one entry inside the
  // file.
  bool any_inside = count == 0;
  for (int i = 0; i < count && !any_inside; ++i) {
    const std::size_t at = pack_offset(a.file.c_str(), static_cast<std::int16_t>(i));
    // The order of the tests matters: the two length bytes may be read only once they are known to
    // lie in the file. With one entry the table ends at 6; an entry at 6 with length 5 needs a
    // file of at least 6 + 2 + 5 = 13 bytes.
    any_inside = at >= table_end && at + 2 <= bytes->size() &&
                 at + 2 + ((*bytes)[at] | ((*bytes)[at + 1] << 8)) <= bytes->size();
  }
  if (!any_inside) fail(a.file + " is not a resource pack: none of its " + std::to_string(count) + " entries lies inside it");
  std::printf("%s: %d entries, %zu bytes, header byte %d\n", a.file.c_str(), count, bytes->size(),
              pack_header_byte(a.file.c_str()));
  std::printf("%5s %10s %7s  %s\n", "index", "offset", "length", "looks like");
  for (int i = 0; i < count; ++i) {
    const std::uint32_t off = pack_offset(a.file.c_str(), static_cast<std::int16_t>(i));
    const BlockPtr entry = pack_load_entry(a.file.c_str(), static_cast<std::int16_t>(i));
    // One sound entry is enough to get here, so others may still fail to load and are listed with
    // length 0. The described text is a temporary that lives until printf returns.
    std::printf("%5d %10u %7zu  %s\n", i, off, entry ? entry->size() : 0,
                entry ? describe_entry(*entry).c_str() : "empty (or not in the file)");
  }
}

// The ending of OUT chooses the form: .png decodes the entry as a picture, anything else gets the
// entry's bytes unchanged.
void pack_extract(const PackArgs& a) {
  const BlockPtr entry = pack_load_entry(a.file.c_str(), static_cast<std::int16_t>(a.index));
  if (!entry) fail(a.file + ": no entry " + std::to_string(a.index));
  if (!is_png(a.out)) {
    if (auto problem = write_whole_file(a.out, *entry)) fail("cannot write " + a.out + ": " + *problem);
    return;
  }
  // A test for "begins with Image", so it depends on the wording of describe_entry, the same text
  // that pack list prints.
  if (describe_entry(*entry).rfind("Image", 0) != 0) fail("entry " + std::to_string(a.index) + " is not an Image");
  const auto pal = palette_option(a.palette, default_vga_palette8());
  if (!pal) fail("cannot read the palette " + a.palette + " (768 bytes)");
  write_image_png(*entry, *pal, a.out);
}

// The order of the inputs gives the entry numbers. All inputs are read and the pack is built
// before OUT is opened, so a bad input leaves an existing OUT as it was.
void pack_build(const PackArgs& a) {
  std::vector<PackEntry> entries;
  for (const std::string& in : a.inputs) {
    if (in == "-") {
      // An empty slot keeps the later entries at their numbers: for "a - b", b is entry 2.
      entries.emplace_back(std::nullopt);
    } else if (is_png(in)) {
      // The palette is read again for each PNG, and not at all when no input is one.
      entries.emplace_back(std::move(*read_image_png(in, palette_to_map(a.palette), a.dither)));
    } else {
      auto bytes = read_whole_file(in);
      if (!bytes) fail("cannot read " + in + ": " + bytes.why());
      entries.emplace_back(std::move(*bytes));
    }
  }
  const auto pack = build_pack(entries);
  if (!pack) fail(pack.why());
  if (auto problem = write_whole_file(a.out, *pack)) fail("cannot write " + a.out + ": " + *problem);
}

}  // namespace

void add_pack_commands(CLI::App& app) {
  auto* pack = app.add_subcommand("pack", "resource packs (DEMO.IMG, QZ.MUS)");
  pack->require_subcommand(1);
  // The callbacks capture this pointer by value, which keeps the struct alive after this function
  // returns; the options write into it during the parse.
  auto args = std::make_shared<PackArgs>();

  auto* list = pack->add_subcommand("list", "list the entries: index, offset, length and what each looks like");
  list->add_option("FILE", args->file, "the pack")->required();
  list->callback([args] { pack_list(*args); });

  auto* extract = pack->add_subcommand("extract", "write one entry's data to a file (an Image entry to OUT.png as PNG)");
  extract->add_option("FILE", args->file, "the pack")->required();
  // The range also keeps the later cast to 16 bits exact.
  extract->add_option("INDEX", args->index, "the entry")->required()->check(CLI::Range(0, 254));
  extract->add_option("OUT", args->out, "the file to write")->required();
  extract->add_option("--palette", args->palette, "for PNG: colour it with this QZ.PAL (default: the VGA's own)");
  extract->callback([args] { pack_extract(*args); });

  auto* build = pack->add_subcommand("build", "a pack of the files given, in order (an indexed .png becomes an Image; - an empty slot)");
  // OUT is added before IN because positionals fill in this order, and IN takes all the words that
  // remain.
  build->add_option("OUT", args->out, "the pack to write")->required();
  build->add_option("IN", args->inputs, "the entries")->required();
  add_palette_mapping(build, args->palette, args->dither);
  build->callback([args] { pack_build(*args); });
}

}  // namespace qz
