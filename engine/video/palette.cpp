/*
 * Moves whole palettes through the DAC ports, setting the start index to 0 before the 768
 * component bytes, and loads them from files.
 */
#include "engine/video/palette.h"

#include "pc/dos/dos.h"
#include "pc/pc.h"

void set_palette(const Palette& pal) {
  port_out(0x3C8, 0);
  for (std::uint8_t v : pal) port_out(0x3C9, v);
}

void get_palette(Palette& pal) {
  port_out(0x3C7, 0);
  for (std::uint8_t& v : pal) v = port_in(0x3C9);
}

std::unique_ptr<Palette> read_palette_file(const char* name) {
  vpc::DosFile file;
  if (!file.open(name)) return nullptr;
  auto pal = std::make_unique<Palette>();  // zeroed
  file.read(pal->data(), pal->size());
  return pal;
}

void load_palette(const char* name) {
  auto pal = read_palette_file(name);
  if (!pal) return;
  // Reduces 8-bit components to the DAC's 6 bits: 255 becomes 63.
  for (std::uint8_t& v : *pal) v >>= 2;
  set_palette(*pal);
}
