// A prologue line through the shaded fast path, and a crawl line styled
// with its outline.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/text/font.h"
#include "engine/text/johab.h"
#include "engine/text/text.h"
#include "engine/video/pages.h"

namespace {

// Times two text draws into a private page with a patterned font. Each benchmark holds a Target,
// whose member initializer keeps the old draw target before the constructor body replaces it and
// fills the font tables. The destructor frees the font and restores the target while the page
// still exists.
struct Target {
  std::unique_ptr<Page> page = std::make_unique<Page>();
  Page* saved = draw_target;
  Target() {
    draw_target = page.get();
    font_alloc();
    // 37 is odd, so the pattern repeats only after 256 bytes; index 7 gives 259 - 256 = 3.
    for (int i = 0; i < kFontAsciiBytes; ++i) font.ascii[i] = static_cast<std::uint8_t>(i * 37);
    for (int i = 0; i < kFontInitialBytes; ++i) font.initial[i] = static_cast<std::uint8_t>(i * 11);
    for (int i = 0; i < kFontMedialBytes; ++i) font.medial[i] = static_cast<std::uint8_t>(i * 13);
    for (int i = 0; i < kFontFinalBytes; ++i) font.final[i] = static_cast<std::uint8_t>(i * 17);
  }
  ~Target() {
    font_free();
    draw_target = saved;
  }
};

void BM_ShadedPrologueLine(benchmark::State& state) {
  Target t;
  // Being constexpr, the text is converted at compile time and the loop times drawing alone.
  constexpr auto line = johab<" 별들 사이의 긴 밤에 1999년!">;
  for (auto _ : state) {
    text_draw_shaded(50, 100, line.data(), 136);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(line.size() - 1) + " bytes");
}
BENCHMARK(BM_ShadedPrologueLine)->Unit(benchmark::kMicrosecond);

void BM_OutlinedCrawlLine(benchmark::State& state) {
  Target t;
  constexpr auto line = johab<"  그 날 이후로 하늘은 다시 조용해졌다   ">;
  for (auto _ : state) {
    text_draw(0, 100, line.data(), 15, 0x8080);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(line.size() - 1) + " bytes");
}
BENCHMARK(BM_OutlinedCrawlLine)->Unit(benchmark::kMicrosecond);

}  // namespace
