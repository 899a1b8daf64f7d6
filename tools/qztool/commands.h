// The subcommands of qztool, each registered on the main command line.
#pragma once
#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/video/image.h"
#include "platform/dos/dos.h"
#include "tools/lib/png_io.h"

namespace qz {

void add_pcx_commands(CLI::App& app);
void add_img_commands(CLI::App& app);
void add_pack_commands(CLI::App& app);
void add_song_commands(CLI::App& app);
void add_font_commands(CLI::App& app);
void add_kit_commands(CLI::App& app);

// Shared helpers.
std::optional<std::vector<std::uint8_t>> read_whole_file(const std::string& path);
bool write_whole_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
// QZ.PAL (8-bit components) when given, else `fallback`.
std::optional<Palette8> palette_option(const std::string& path, const Palette8& fallback);
// The VGA's default palette in 8-bit components.
Palette8 default_vga_palette8();
// An Image's whole rows as an indexed PNG in the palette; fails the tool
// on an empty Image or a file it cannot write.
void write_image_png(const Image& img, const Palette8& palette, const std::string& out);
// An indexed PNG as a new Image; fails the tool on a bad file or one too
// large for an Image's 16-bit sizes.
ImagePtr read_image_png(const std::string& path);
[[noreturn]] void fail(const std::string& message);  // one line on stderr, exit 1

}  // namespace qz
