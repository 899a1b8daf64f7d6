// Whole-page moves against plain memcpy/memset, sprite draws per pixel,
// and a fade's host cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "engine/video/blit.h"
#include "engine/video/clip.h"
#include "engine/video/pages.h"
#include "flow/common/fades.h"
#include "flow/common/scene.h"
#include "pc/machine.h"
#include "pc/program_run.h"

namespace {

// Gives each benchmark its own source and destination on the heap, with the pattern written before
// the timed loop starts.
struct TwoPages {
  std::unique_ptr<Page> a = std::make_unique<Page>(), b = std::make_unique<Page>();
  TwoPages() {
    // The cast keeps the low eight bits, so i = 37 gives 259, stored as 3; since 7 is odd, all 256
    // values occur before the pattern repeats.
    for (int i = 0; i < kPageBytes; ++i) a->pixels[i] = static_cast<std::uint8_t>(i * 7);
  }
};

void BM_Memcpy64000(benchmark::State& state) {
  TwoPages p;
  for (auto _ : state) {
    // Nothing reads the destination, so the clobber after the copy keeps the compiler from
    // dropping the stores as dead.
    std::memcpy(p.b->pixels, p.a->pixels, kPageBytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy64000);

void BM_PageCopy(benchmark::State& state) {
  TwoPages p;
  for (auto _ : state) {
    page_copy(p.b.get(), p.a.get());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PageCopy);

void BM_BlitCopyFullPage(benchmark::State& state) {
  TwoPages p;
  for (auto _ : state) {
    // The corners are inclusive: 320 columns by 200 rows is 64000 pixels, the same amount as the
    // plain copy.
    blit_copy(p.a->pixels, 0, 0, 319, 199, 320, p.b->pixels, 0, 0, 320);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitCopyFullPage);

void BM_Memset64000(benchmark::State& state) {
  TwoPages p;
  for (auto _ : state) {
    std::memset(p.b->pixels, 3, kPageBytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memset64000);

void BM_PageFill(benchmark::State& state) {
  TwoPages p;
  for (auto _ : state) {
    page_fill(p.b.get(), 3);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PageFill);

void BM_DrawSprite(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  TwoPages p;
  // This global points into the local p, so it has to be set back before p is destroyed on return.
  draw_target = p.b.get();
  ImagePtr img = image_new(static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side));
  // Every fifth pixel is zero, and so is any i that is a multiple of 256, which only the larger
  // sprite reaches.
  for (int i = 0; i < side * side; ++i) image_pixels(*img)[i] = static_cast<std::uint8_t>(i % 5 ? i : 0);
  for (auto _ : state) {
    draw_sprite(100, 60, img.get());
    benchmark::ClobberMemory();
  }
  // Rate divides pixels by elapsed time and invert flips that into seconds per pixel: 256000
  // pixels in 0.000512 s give 2e-9.
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * side * side,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  draw_target = screen_page();
}
BENCHMARK(BM_DrawSprite)->Arg(16)->Arg(64);

void BM_FadeIn(benchmark::State& state) {
  vpc::Machine machine;
  vpc::ProgramRun run(machine);
  // The modulo keeps components within 0 to 63, the six-bit range of the VGA palette.
  for (int i = 0; i < 768; ++i) master_palette[i] = static_cast<std::uint8_t>(i % 64);
  for (auto _ : state) fade_in();
}
BENCHMARK(BM_FadeIn)->Unit(benchmark::kMicrosecond);

}  // namespace
