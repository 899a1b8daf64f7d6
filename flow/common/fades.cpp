/*
 * Computes whole palettes and uploads them with set_palette. Percentage fades scale master_palette
 * afresh for every step, while single steps start from the palette get_palette returns, so
 * repeated calls advance without any state kept here.
 */
#include "flow/common/fades.h"

#include <algorithm>

#include "flow/common/scene.h"
#include "pc/dos/dos.h"

namespace {

Palette scaled_master(std::int16_t percent) {
  Palette p;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Fits 16 bits for percentages up to 100 (255 * 100 = 25500). Division truncates: 63 at 50
    // percent gives 31.
    const auto product = static_cast<std::int16_t>(master_palette[i] * percent);
    p[i] = static_cast<std::uint8_t>(static_cast<std::int16_t>(product / 100));
  }
  return p;
}

// A target outside what the DAC can hold is taken at the nearest end of
// 0..63, so a step never leaves the DAC's range and a fade always arrives.
std::int16_t dac_range(std::int16_t v) { return std::clamp<std::int16_t>(v, 0, 63); }

template <typename Target>
void step_toward(Target target_of) {
  Palette p;
  get_palette(p);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const std::int16_t target = dac_range(target_of(i));
    // Only one of the two tests can act, since a decrement stops at the target at the lowest.
    // Components in 0..63 thus arrive within 63 steps.
    if (p[i] > target) --p[i];
    if (p[i] < target) ++p[i];
  }
  set_palette(p);
}

}  // namespace

void set_palette_percent(std::int16_t percent) { set_palette(scaled_master(percent)); }

void fade_in() {
  for (std::int16_t percent = 0; percent <= 100; ++percent) set_palette(scaled_master(percent));
}

void fade_out() {
  for (std::int16_t percent = 100; percent >= 0; --percent) set_palette(scaled_master(percent));
}

void show_master_palette() {
  const Palette copy = master_palette;
  set_palette(copy);
}

void black_palette() { set_palette(Palette{}); }

void fade_step_to_colour(std::int16_t r, std::int16_t g, std::int16_t b) {
  const std::int16_t rgb[3] = {r, g, b};
  step_toward([&rgb](std::size_t i) { return rgb[i % 3]; });
}

void fade_step_to_palette(const Palette& target) {
  step_toward([&target](std::size_t i) { return static_cast<std::int16_t>(target[i]); });
}

std::unique_ptr<Palette> read_palette_at(const char* name, std::int16_t offset, int shift) {
  vpc::DosFile f;
  if (!f.open(name) || !f.seek(offset)) return nullptr;
  auto pal = std::make_unique<Palette>();
  f.read(pal->data(), pal->size());
  // Keeps the shift count valid for negative or large arguments. A shift of 2 turns 255 into 63; 8
  // clears every component.
  const int bits = shift < 0 ? 0 : (shift > 8 ? 8 : shift);
  for (std::uint8_t& v : *pal) v = static_cast<std::uint8_t>(v >> bits);
  return pal;
}
