// The subcommands of qztool, each registered on the main command line.
#pragma once
#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/video/image.h"
#include "pc/dos/dos.h"
#include "tools/lib/png_io.h"

namespace qz {

void add_pcx_commands(CLI::App& app);
void add_img_commands(CLI::App& app);
void add_pack_commands(CLI::App& app);
void add_song_commands(CLI::App& app);
void add_font_commands(CLI::App& app);
void add_kit_commands(CLI::App& app);
void add_palette_commands(CLI::App& app);

// Shared helpers.
// Whether the file name ends in `ext` (".png"), in any case.
bool has_extension(const std::string& name, const std::string& ext);
// The file's bytes, or the system's reason why not.
vpc::Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path);
// Nothing, or why it could not be written (the system's reason).
vpc::Problem write_whole_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
// QZ.PAL (8-bit components) when given, else `fallback`.
std::optional<Palette8> palette_option(const std::string& path, const Palette8& fallback);
// --palette=QZ.PAL and --dither on a command that reads PNG files.
void add_palette_mapping(CLI::App* cmd, std::string& palette, bool& dither);
// The palette to map a PNG's colours to: none when `path` is empty; fails
// the tool when it cannot be read.
std::optional<Palette8> palette_to_map(const std::string& path);
// The VGA's default palette in 8-bit components.
Palette8 default_vga_palette8();
// An Image's whole rows as an indexed PNG in the palette; fails the tool
// on an empty Image or a file it cannot write.
void write_image_png(const Image& img, const Palette8& palette, const std::string& out);
// A PNG as a new Image: an indexed PNG index for index, or, with a palette
// to map to, any PNG by its colours (transparent pixels become 0). Fails
// the tool on a bad file or one too large for an Image record.
ImagePtr read_image_png(const std::string& path, const std::optional<Palette8>& map_to = std::nullopt,
                        bool dither = false);
// Why the engine would not decode a PCX file's bytes as the picture they
// hold: empty when it would (one 8-bit plane, run-length coded, lines of the
// picture's width, data for every row the engine reads).
std::string pcx_not_decodable(const std::vector<std::uint8_t>& pcx);
void note(const std::string& message);                      // one line on stderr, and the tool goes on
[[noreturn]] void fail(const std::string& message);         // a data failure: one line on stderr, exit 1
[[noreturn]] void usage_error(const std::string& message);  // a usage error: one line on stderr, exit 2
std::string plain_line(std::string text);

}  // namespace qz
