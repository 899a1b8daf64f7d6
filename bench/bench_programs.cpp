// The programs' costs: the heaviest frame, the whole intro on the virtual
// clock, and the host CPU of a real-clock opening.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/text/font.h"
#include "engine/video/pages.h"
#include "engine/video/pcx.h"
#include "flow/intro/scenes.h"

namespace {

const std::string kData = QZ_DEMO_DATA;
const std::string kIntro = QZ_INTRO;

// A prologue frame with ten lines on the page: clear, text, 140 scaled
// rows, two page copies; against its 21/256 s.
void BM_PrologueFrame(benchmark::State& state) {
  std::unique_ptr<Page> own[4];
  Page* saved[4];
  for (int i = 0; i < 4; ++i) {
    saved[i] = pages[i];
    own[i] = std::make_unique<Page>();
    pages[i] = own[i].get();
  }
  Page* saved_target = draw_target;
  font_alloc();
  font_load((kData + "/QZ.FNT").c_str());
  if (ImagePtr pic = load_pcx((kData + "/OPEN1.PCX").c_str())) {
    std::copy(image_pixels(*pic), image_pixels(*pic) + kPageBytes, pages[2]->pixels);
  }
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    draw_prologue_frame(14);
    page_copy(pages[0], pages[1]);
    page_copy(pages[1], pages[2]);
    benchmark::ClobberMemory();
  }
  const double per_frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                           static_cast<double>(state.iterations());
  state.counters["percent_of_frame"] = 100 * per_frame / (21.0 / 256);
  font_free();
  for (int i = 0; i < 4; ++i) pages[i] = saved[i];
  draw_target = saved_target;
}
BENCHMARK(BM_PrologueFrame)->Unit(benchmark::kMicrosecond);

double child_cpu() {
  rusage ru{};
  getrusage(RUSAGE_CHILDREN, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The whole intro with no key, its FM music rendered to a WAV file.
void BM_WholeIntroHeadless(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::string cmd = "cd " + kData + " && " + kIntro +
                            " --video=headless --audio=wav:/tmp/qz-bench-intro.wav QZ >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("intro failed");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["realtime_factor"] = 76.4 / wall;
  }
  std::remove("/tmp/qz-bench-intro.wav");
}
BENCHMARK(BM_WholeIntroHeadless)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20 s of the opening on the real clock: FM music rendered, the picture
// presented at 70 Hz through SDL's software renderer on its dummy driver.
void BM_RealClockOpening(benchmark::State& state) {
  for (auto _ : state) {
    const double cpu0 = child_cpu();
    const auto t0 = std::chrono::steady_clock::now();
    const std::string cmd = "cd " + kData + " && SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software " + kIntro +
                            " --clock=real --time-limit=20 --audio=wav:/tmp/qz-bench-open.wav QZ >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("intro failed");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["cpu_percent"] = 100 * (child_cpu() - cpu0) / wall;
  }
  std::remove("/tmp/qz-bench-open.wav");
}
BENCHMARK(BM_RealClockOpening)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
