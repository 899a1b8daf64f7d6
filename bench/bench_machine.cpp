// What the virtual PC costs the host: port accesses, idle steps, a fade's
// uploads, the screen conversion for the window, and how well the real
// clock paces frames.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sound/timer.h"
#include "engine/video/palette.h"
#include "flow/common/scene.h"
#include "host/video/frame.h"
#include "host/util/port_clock.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program_run.h"

namespace {

// Member order matters: run is built from machine, so machine must be declared first; destruction
// then ends run before the machine it refers to.
struct CurrentMachine {
  explicit CurrentMachine(vpc::ClockMode mode) : machine(mode) {}
  vpc::Machine machine;
  vpc::ProgramRun run{machine};
};

void BM_PortWrite(benchmark::State& state) {
  CurrentMachine pc(vpc::ClockMode::virtual_time);
  // One index write is enough: the DAC moves to the next colour after every three data writes and
  // wraps after 255.
  port_out(0x3C8, 0);
  for (auto _ : state) port_out(0x3C9, 0x2A);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortWrite);

void BM_IdleStep(benchmark::State& state) {
  CurrentMachine pc(vpc::ClockMode::virtual_time);
  clock_install();
  for (auto _ : state) cpu_idle();
  clock_remove();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleStep);

// A fade: 101 palette uploads of one index write and 768 data writes.
void BM_FadeUploads(benchmark::State& state) {
  CurrentMachine pc(vpc::ClockMode::virtual_time);
  clock_install();
  Palette pal{};
  for (auto _ : state) {
    for (int percent = 0; percent <= 100; ++percent) {
      // Integer division maps the percentage onto the DAC's 6-bit range: 50 gives 31, 100 gives
      // 63.
      pal.fill(static_cast<std::uint8_t>(percent * 63 / 100));
      set_palette(pal);
    }
  }
  clock_remove();
}
BENCHMARK(BM_FadeUploads)->Unit(benchmark::kMicrosecond);

void BM_ConvertFrame(benchmark::State& state) {
  CurrentMachine pc(vpc::ClockMode::virtual_time);
  // The cast keeps the low 8 bits, so pixel 37 (259) becomes 3; as 7 is odd, all 256 colour
  // indices occur.
  for (int i = 0; i < 64000; ++i) pc.machine.vga.window[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint32_t> out(vpc::kScreenPixels);
  for (auto _ : state) {
    vpc::convert_frame(pc.machine.vga, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ConvertFrame)->Unit(benchmark::kMicrosecond);

double cpu_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // User plus system time of the whole process, all its threads included.
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// 200 frames of 21 ticks on the real clock: how far each frame's length
// strays from 21/256 s, and what the waiting costs.
void BM_RealClockFramePacing(benchmark::State& state) {
  for (auto _ : state) {
    CurrentMachine pc(vpc::ClockMode::real);
    clock_install();
    frame_period = 21;
    tick_count = 0;
    // Waits out one frame untimed, so that the first measured interval starts at a frame's end.
    wait_frame();
    std::vector<double> errors;
    const double cpu0 = cpu_seconds();
    vpc::Time last = vpc::host_now();
    const vpc::Time start = last;
    for (int i = 0; i < 200; ++i) {
      wait_frame();
      const vpc::Time now = vpc::host_now();
      // Times are in nanoseconds: the ideal frame is 82,031,250, so one of 82,131,250 counts as a
      // 100 µs error. Early and late frames count alike.
      errors.push_back(std::abs(static_cast<double>(now - last) - 21e9 / 256) / 1e3);
      last = now;
    }
    const double wall = static_cast<double>(last - start) / 1e9;
    const double cpu = cpu_seconds() - cpu0;
    clock_remove();
    std::sort(errors.begin(), errors.end());
    double mean = 0;
    for (double e : errors) mean += e;
    state.counters["mean_error_us"] = mean / errors.size();
    // Needs the sorted order: with 200 errors this is index 198, the second largest.
    state.counters["p99_error_us"] = errors[errors.size() * 99 / 100];
    // 100 means one core kept fully busy.
    state.counters["cpu_percent"] = 100 * cpu / wall;
  }
}
// One iteration already lasts about 16.5 s, and the counters are overwritten, not summed, by each
// iteration.
BENCHMARK(BM_RealClockFramePacing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
