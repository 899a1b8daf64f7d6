// Sprite files and Image records of any bytes (as loaded from their own
// files, or taken whole as a pack entry is), drawn through every clipped,
// remapped, mirrored, rotated and stretched path into a narrowed window.
#include <array>
#include <numeric>

#include "engine/sprite/rotate.h"
#include "engine/sprite/sprite_file.h"
#include "engine/video/clip.h"
#include "fuzz/fuzz_support.h"

namespace {
// The offset is taken whichever loader is chosen, so the rest of the input is read the same way
// for all four. Returns null when the loader gives nothing or a whole record would be empty.
ImagePtr load(int how, FuzzedDataProvider& in) {
  const auto offset = in.ConsumeIntegral<std::uint16_t>();
  const std::vector<std::uint8_t> bytes = in.ConsumeRemainingBytes<std::uint8_t>();
  const char* name = input_file(bytes);
  switch (how) {
    case 0: return image_load(name);
    case 1: return image_load_at(name, offset);
    case 2:
      if (BlockPtr b = image_load_prefixed(name)) return std::make_unique<Image>(b->begin() + 4, b->end());
      return nullptr;
    default: return bytes.empty() ? nullptr : std::make_unique<Image>(bytes);  // a pack entry is never empty
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int how = in.ConsumeIntegralInRange(0, 3);
  const auto x = in.ConsumeIntegral<std::int16_t>(), y = in.ConsumeIntegral<std::int16_t>();
  const auto scale = in.ConsumeIntegral<std::uint16_t>();
  const auto angle = in.ConsumeIntegral<std::int16_t>();
  const auto column = in.ConsumeIntegral<std::int16_t>(), count = in.ConsumeIntegral<std::int16_t>();
  // Each edge is picked on its own, so the window can come out inverted, with its first column at
  // 200 and its last at 100.
  const ClipWindow window{in.ConsumeIntegralInRange<std::int16_t>(0, 319), in.ConsumeIntegralInRange<std::int16_t>(0, 199),
                          in.ConsumeIntegralInRange<std::int16_t>(0, 319), in.ConsumeIntegralInRange<std::int16_t>(0, 199)};
  const ImagePtr img = load(how, in);
  if (!img) return 0;
  FuzzPc pc;
  std::array<std::uint8_t, 256> table;
  // Filled from the back, so table[i] is 255 - i: entry 10 holds 245.
  std::iota(table.rbegin(), table.rend(), 0);
  for (const ClipWindow& w : {ClipWindow{0, 0, 319, 199}, window}) {
    clip_window = w;
    draw_image(x, y, img.get());
    draw_image_or(x, y, img.get());
    draw_sprite(x, y, img.get());
    draw_sprite_remapped(x, y, img.get(), table.data());
    draw_sprite_mirrored(x, y, img.get());
    // These two take pixels and a row count instead of the Image, so they get the rows
    // image_rows_present reports and are skipped at 0.
    if (const auto rows = static_cast<std::uint16_t>(image_rows_present(*img))) {
      draw_block(x, y, image_pixels(*img), image_width(*img), rows);
      draw_block_transparent(x, y, image_pixels(*img), image_width(*img), rows);
    }
    sprites_overlap(x, y, img.get(), static_cast<std::int16_t>(y - x), 0, img.get());
    // The mask gives 0 to 63 for negative values too: -1 becomes 63.
    capture_screen_rect(x, y, static_cast<std::int16_t>(x + (column & 63)), static_cast<std::int16_t>(y + (count & 63)));
  }
  // clip_window outlives this call, so the narrowed window is not left for what runs next.
  clip_window = ClipWindow{0, 0, 319, 199};
  sprite_draw_rotated(x, y, img.get(), scale, angle);
  sprite_column_stretch(x, y, img.get(), column, count);
  return 0;
}
