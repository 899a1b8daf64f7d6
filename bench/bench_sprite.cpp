// Scrolling against a 64000-byte memcpy, and a rotated sprite per pixel.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/sprite/rotate.h"
#include "engine/sprite/scroll.h"
#include "engine/video/pages.h"

namespace {

// Times two scrolls and a rotated draw on pages the benchmarks own. Each one builds a Background
// first, which puts fresh pages in slots 1 to 3 of the shared table and makes page 1 the draw
// target. Its destructor body puts the old pointers back before the page owners are freed, so no
// global is left dangling.
struct Background {
  std::unique_ptr<Page> p[4];
  Page* saved[4];
  Page* saved_target;
  Background() {
    for (int i = 0; i < 4; ++i) saved[i] = pages[i];
    saved_target = draw_target;
    for (int i = 1; i < 4; ++i) {
      p[i] = std::make_unique<Page>();
      pages[i] = p[i].get();
      // The byte wraps at 256, so each page gets its own ramp: k = 100 gives 100, 200 and 44 (300
      // - 256).
      for (int k = 0; k < kPageBytes; ++k) p[i]->pixels[k] = static_cast<std::uint8_t>(k * i);
    }
    draw_target = pages[1];
  }
  ~Background() {
    for (int i = 0; i < 4; ++i) pages[i] = saved[i];
    draw_target = saved_target;
  }
};

void BM_ScrollVertical(benchmark::State& state) {
  Background bg;
  std::int16_t off = 0;
  for (auto _ : state) {
    scroll_vertical(off++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScrollVertical);

void BM_ScrollWrap(benchmark::State& state) {
  Background bg;
  std::int16_t off = 1;
  for (auto _ : state) {
    scroll_wrap(off, static_cast<std::int16_t>(off / 2));
    ++off;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScrollWrap);

void BM_RotatedSprite64At45(benchmark::State& state) {
  Background bg;
  ImagePtr img = image_new(64, 64);
  for (int i = 0; i < 64 * 64; ++i) image_pixels(*img)[i] = static_cast<std::uint8_t>(i);
  std::int16_t bw = 0;
  for (auto _ : state) {
    bw = sprite_draw_rotated(160, 100, img.get(), 32, 45);
    benchmark::ClobberMemory();
  }
  // Inverting the rate gives time per pixel of the bw by bw box, not of the 64 by 64 image.
  state.counters["ns_per_box_pixel"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * bw * bw, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RotatedSprite64At45);

}  // namespace
