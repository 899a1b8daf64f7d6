// qztool: inspect, convert and build the data files of intro and ending.
#include "tools/qztool/commands.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "pc/devices/vga.h"
#include "host/util/bounded_read.h"
#include "host/util/file_io.h"
#include "host/util/one_line.h"
#include "host/util/port_console.h"
#include "host/util/port_files.h"
#include "host/util/version.h"
#include "tools/lib/colour_map.h"

namespace qz {

// No file qztool reads comes near this; a device that never ends
// (/dev/zero) or a wrong file of gigabytes is one line, not all of memory.
constexpr std::size_t kMaxToolReadBytes = std::size_t{64} << 20;

// The whole file or none of it: a file over kMaxToolReadBytes (64 MiB) comes back as a failure
// carrying the reader's own reason, which callers put after the file's name.
vpc::Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  const auto bytes = vpc::read_bounded_file(path, kMaxToolReadBytes);
  if (!bytes) return vpc::Failure{bytes.why()};
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

// Returns nothing when all went well, else the reason. Callers add the "cannot write" and the name
// themselves.
vpc::Problem write_whole_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const auto file = vpc::open_output_file(path);
  if (!file) return file.why();
  const vpc::Problem written = vpc::write_bytes(*file, bytes.data(), bytes.size());
  // Closed before the write's result is looked at, so a failed write does not leave the file open.
  // Closing can fail by itself, when buffered bytes do not reach the disk, and that counts as a
  // failed write too; the write's own problem is named first.
  const vpc::Problem closed = vpc::close_file(*file);
  return written ? written : closed;
}

// Only the name's letters are lowered, so ext must be given in lower case and with its dot:
// "A.PNG" matches ".png", but nothing with letters matches ".PNG".
bool has_extension(const std::string& name, const std::string& ext) {
  if (name.size() < ext.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    // std::tolower is undefined for negative values, which a plain char of a non-ASCII name can
    // be.
    const auto c = static_cast<unsigned char>(name[name.size() - ext.size() + i]);
    if (std::tolower(c) != ext[i]) return false;
  }
  return true;
}

// An empty path means the option was not given and yields the fallback. No value means only that
// the named file could not be read or is shorter than 768 bytes; bytes after the first 768 are
// ignored.
std::optional<Palette8> palette_option(const std::string& path, const Palette8& fallback) {
  if (path.empty()) return fallback;
  const auto bytes = read_whole_file(path);
  if (!bytes || bytes->size() < 768) return std::nullopt;
  Palette8 p;
  std::copy_n(bytes->begin(), 768, p.begin());
  return p;
}

// CLI11 keeps references to both variables and fills them during the parse, so they must outlive
// this call. Callers pass fields of the argument struct that their callback holds.
void add_palette_mapping(CLI::App* cmd, std::string& palette, bool& dither) {
  cmd->add_option("--palette", palette,
                  "map the picture's colours (any PNG: palette, grey or RGB) to the nearest of this QZ.PAL; "
                  "transparent pixels become colour 0");
  cmd->add_flag("--dither", dither, "with --palette: diffuse the mapping's error (Floyd-Steinberg)");
}

// No value means that no mapping was asked for. A palette that was named but cannot be read ends
// the program here, so callers need not tell the two apart.
std::optional<Palette8> palette_to_map(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const auto pal = palette_option(path, {});
  if (!pal) fail("cannot read the palette " + path + " (768 bytes)");
  return pal;
}

Palette8 default_vga_palette8() {
  Palette8 p;
  const auto& vga = vpc::default_vga_palette();
  // Widens 6-bit VGA levels to 8 bits by repeating the top two bits at the bottom, so that the
  // full range is reached: 0 stays 0, 32 becomes 128 + 2 = 130, and 63 becomes 252 + 3 = 255. A
  // shift alone would stop at 252.
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(vga[i] << 2 | vga[i] >> 4);
  return p;
}

void write_image_png(const Image& img, const Palette8& palette, const std::string& out) {
  IndexedPicture pic;
  pic.width = image_width(img);
  // This height decides how many bytes are copied from the image below, so it has to be the count
  // of rows present.
  pic.height = image_rows_present(img);
  if (pic.width == 0 || pic.height == 0) fail(out + ": the picture is empty");
  pic.pixels.assign(image_pixels(img), image_pixels(img) + std::size_t(pic.width) * pic.height);
  pic.palette = palette;
  if (auto problem = write_indexed_png(out, pic)) fail("cannot write " + out + ": " + *problem);
}

// With a palette to map to, any PNG is read as RGBA and its colours matched. Without one the PNG
// must be indexed: its pixel numbers are taken as they are, its own palette is dropped, and dither
// has no effect.
ImagePtr read_image_png(const std::string& path, const std::optional<Palette8>& map_to, bool dither) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> pixels;
  if (map_to) {
    const auto pic = read_rgba_png(path, kImageRecord);
    if (!pic) fail(pic.why());
    w = pic->width, h = pic->height;
    pixels = map_to_palette(*pic, *map_to, ColourMapOptions{dither, true});
  } else {
    auto pic = read_indexed_png(path, kImageRecord);
    if (!pic) {
      const std::string& why = pic.why();
      // The hint hangs on the wording of the PNG reader's message; if that changes, the hint
      // silently disappears.
      fail(why + (why.find("not an indexed") != std::string::npos ? " (--palette=QZ.PAL maps its colours)" : ""));
    }
    w = pic->width, h = pic->height;
    pixels = std::move(pic->pixels);
  }
  ImagePtr img = image_new(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
  std::copy(pixels.begin(), pixels.end(), image_pixels(*img));
  return img;
}

// Returns an empty string when the picture can be decoded, else the reason. It walks the
// run-length codes without storing pixels, so that truncated data is found before load_pcx is
// called.
std::string pcx_not_decodable(const std::vector<std::uint8_t>& b) {
  if (b.size() < 128) return "shorter than a PCX header (128 bytes)";
  auto word = [&b](int o) { return b[o] | (b[o + 1] << 8); };
  // Last column less first plus one, kept to 16 bits: 0 to 319 gives 320, while 10 to 5 gives -4,
  // which wraps to 65532.
  const int w = static_cast<std::uint16_t>(word(8) - word(4) + 1);
  const int h = static_cast<std::uint16_t>(word(10) - word(6) + 1);
  if (b[0] != 10 || b[2] != 1) return "not a run-length coded PCX file (maker 10, encoding 1)";
  if (b[3] != 8 || b[65] != 1) return "not one 8-bit plane";
  // Padded lines are refused too: a picture 319 wide with 320 bytes per line stops here.
  if (word(66) != w) return "its lines are not the picture's width";
  // The rows the engine reads (at most 200), inside the data before the
  // palette trailer.
  const bool trailer = b.size() >= 128 + 769 && b[b.size() - 769] == 0x0C;
  const std::size_t end = trailer ? b.size() - 769 : b.size();
  std::size_t pos = 128;
  const int rows = std::min(h, 200);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < w;) {
      if (pos >= end) return "its data ends in row " + std::to_string(row) + " of " + std::to_string(rows);
      int count = 1;
      // Two top bits set mark a run, with its length in the low six: C5 07 is five pixels of 7. A
      // run of length 0 adds no pixel but still moves pos on, so the loop ends. What a run has
      // beyond the line's end is not carried into the next row.
      if ((b[pos] & 0xC0) == 0xC0) {
        count = b[pos++] & 0x3F;
        if (pos >= end) return "its data ends in row " + std::to_string(row) + " of " + std::to_string(rows);
      }
      ++pos;
      col += count;
    }
  }
  return "";
}

void note(const std::string& message) { vpc::write_message_line("qztool: " + vpc::one_line(message)); }

// Does not return. Callers rely on that: they test a result, call this, and use the value on the
// next line without an else.
void fail(const std::string& message) {
  note(message);
  std::exit(1);
}

// Exit status 2 marks a wrong command line, where fail's 1 marks a job that could not be done.
void usage_error(const std::string& message) {
  vpc::write_message_line("qztool: " + vpc::one_line(message) + " (see qztool --help)");
  std::exit(2);
}

namespace {

// A word where a subcommand belongs that names none (CLI11 would say only
// that a subcommand is required): the command it is not, and those there are.
vpc::Problem unknown_subcommand(CLI::App& app, int argc, char** argv) {
  CLI::App* level = &app;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.empty() || word[0] == '-') continue;
    // The filter that accepts everything is needed: without one CLI11 lists only the subcommands
    // already parsed, and this runs before the parse.
    const std::vector<CLI::App*> commands = level->get_subcommands([](CLI::App*) { return true; });
    // A command without subcommands ends the search, so its file names are not taken for commands:
    // "pack list X" stops before X.
    if (commands.empty()) return std::nullopt;
    path += word;
    level = nullptr;
    std::string names;
    for (CLI::App* command : commands) {
      if (command->check_name(word)) level = command;
      names += (names.empty() ? "" : ", ") + command->get_name();
    }
    // For "pack foo" the text is: unknown subcommand 'pack foo' (list, extract, build).
    if (!level) return "unknown subcommand '" + path + "' (" + names + ")";
    path += " ";
  }
  return std::nullopt;
}

}  // namespace

// CLI11's message on one plain line.
std::string plain_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace qz

int main(int argc, char** argv) {
  vpc::open_closed_standard_descriptors();  // so no file it writes takes their numbers
  if (const auto problem = vpc::prepare_console(false)) {
    vpc::write_message_line("qztool: " + *problem);
    return 1;
  }
  vpc::binary_standard_streams();  // the same output on every host
  CLI::App app{"qztool: inspect, convert and build the data files of intro and ending"};
  app.require_subcommand(1);
  app.allow_windows_style_options(false);  // a path may begin with / on any host (subcommands take it over)
  qz::add_pcx_commands(app);
  qz::add_img_commands(app);
  qz::add_pack_commands(app);
  qz::add_song_commands(app);
  qz::add_font_commands(app);
  qz::add_kit_commands(app);
  qz::add_palette_commands(app);
  app.set_version_flag("--version", vpc::version_text("qztool"), "the version and the commit it was built from");
  // Needs the commands added above, and must come before the parse, which would otherwise report
  // the word in its own way.
  if (const auto unknown = qz::unknown_subcommand(app, argc, argv)) qz::usage_error(*unknown);
  try {
    // The chosen command's callback runs inside this call, so the whole job is done, or has ended
    // the program through fail, when it returns.
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    std::ostringstream text;  // --help or --version: its text
    // Both streams are the same string, so the text goes out through the checked write below,
    // whichever one CLI11 picks.
    app.exit(e, text, text);
    if (auto problem = vpc::write_standard_output(text.str())) qz::fail("cannot write to standard output: " + *problem);
  } catch (const CLI::ParseError& e) {
    qz::usage_error(qz::plain_line(e.what()));
  }
  // What a command printed (a listing, a check's table) reached its reader,
  // or the command did not do its job.
  if (auto problem = vpc::flush_standard_output()) qz::fail("cannot write to standard output: " + *problem);
  return 0;
}
