// The real clock's cost, measured on the intro itself as the host runs it:
// headless and in a window (run under Xvfb; SDL_AUDIODRIVER=dummy), against
// the bare Nuked emulator paced in real time on the same register stream;
// how often a waiting program wakes; how far each presented frame lands
// from its refresh's wall time; and exec to the first frame on screen.
//
// Every figure is one real-time run per iteration, repeated; run with
// --benchmark_enable_random_interleaving=true so the runs interleave, and
// read the median and the spread. bench/compare_clock.sh builds this file
// in an older checkout too and prints both side by side, with the ratios.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/session/output_host.h"
#include "flow/common/startup.h"
#include "flow/intro/intro_main.h"
#include "host/video/frame.h"
#include "host/sinks/wav_file.h"
#include "host/video/sdl_window.h"
#include "host/util/port_clock.h"
#include "pc/machine.h"
#include "pc/program_run.h"
#include "host/audio/audio_output.h"
#if __has_include("host/audio/sdl_audio_output.h")
#include "host/audio/sdl_audio_output.h"  // the device module's, linked in
#endif
#include "pc/sound/mixer.h"
#include "pc/sound/opl_emulator.h"

// The host of the second round: keys through a feed, the sound device
// opened at the first sound, the mixer told the output's rate.
#if __has_include("host/input/key_feed.h")
#include "bench/older_trees.h"
#include "host/input/key_feed.h"
#define QZ_KEY_FEED 1
#endif

extern char** environ;

namespace {

using vpc::kSecond;
using vpc::Time;

const std::string kData = QZ_DEMO_DATA;
const std::string kIntro = QZ_INTRO;
constexpr double kSeconds = 8;  // of the intro's opening, per run
// Five runs of each; bench/compare_clock.sh asks for one at a time and
// takes turns between two builds instead.
int repetitions() {
  const char* n = std::getenv("QZ_CLOCK_REPETITIONS");
  return n ? std::max(1, std::atoi(n)) : 5;
}

double seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; }

double process_cpu() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return seconds(ru.ru_utime) + seconds(ru.ru_stime);
}

// Every thread's sleeps that ended so far (SDL's audio thread too): the
// process's wake-ups.
long all_thread_wakeups() {
  long n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) n += std::atol(line.c_str() + 24);
    }
  }
  return n;
}

long main_thread_wakeups() {
  rusage ru{};
  getrusage(RUSAGE_THREAD, &ru);
  return ru.ru_nvcsw;
}

// Machines of before the wall clock started at the program's entry take
// their origin when they are built.
template <class M>
Time start_wall_clock(M& machine, Time built) {
  if constexpr (requires { machine.start_wall_clock(); }) {
    machine.start_wall_clock();
    return vpc::host_now() - machine.now();
  } else {
    return built;
  }
}

// Older frontends have no say in when they are called.
template <class F>
Time presentation_time_of(const F* frontend) {
  if constexpr (requires { frontend->presentation_time(); }) {
    return frontend ? frontend->presentation_time() : 0;
  } else {
    return 0;
  }
}

// When machine time t is due on the wall clock.
template <class M>
Time wall_time_of(const M& machine, Time origin, Time t) {
  if constexpr (requires { machine.wall_time_of(t); }) {
    return machine.wall_time_of(t);
  } else {
    return origin + t;
  }
}

// Stamps each refresh that shows a new picture with how late it went out.
class PresentationClock : public vpc::Frontend {
 public:
  PresentationClock(const vpc::Machine& machine, vpc::Frontend* inner) : machine_(machine), inner_(inner) {}
  void show_frame(const vpc::Vga& vga, Time t) override {
    if (inner_) inner_->show_frame(vga, t);
    const std::uint64_t hash = vpc::frame_hash(vga);
    if (hash == last_) return;
    last_ = hash;
    errors_ms.push_back(static_cast<double>(vpc::host_now() - wall_time_of(machine_, origin, t)) / 1e6);
  }
  void mode_changed(vpc::VideoMode mode) override {
    if (inner_) inner_->mode_changed(mode);
  }
  void release() override {
    if (inner_) inner_->release();
  }
  Time presentation_time() const { return presentation_time_of(inner_); }
  Time origin = 0;
  std::vector<double> errors_ms;

 private:
  const vpc::Machine& machine_;
  vpc::Frontend* inner_;
  std::uint64_t last_ = 0;
};

enum class Shell { headless_quiet, headless_fm, window_fm };

struct Outcome {
  double cpu_percent, wakeups_per_second, error_mean_ms, error_p99_ms;
  double all_wakeups_per_second = 0;
  double first_late_ms = 0;  // the first picture shown, after its refresh
};

#ifdef QZ_KEY_FEED
using bench::open_window;

// The WAV file, or nothing; in older trees open() gave the file or nothing.
template <class W = vpc::WavOutput>
std::unique_ptr<W> open_wav(const std::string& path, int rate) {
  auto wav = W::open(path, rate);
  if constexpr (requires { wav.why(); }) {
    if (!wav) return nullptr;
    return std::move(*wav);
  } else {
    return wav;
  }
}

#endif

// The intro from exec's point of view: a machine, its frontend and sound,
// the wall clock, the program's entry, until the time limit ends it.
Outcome run_intro(Shell shell, double limit) {
  const Time built = vpc::host_now();
  vpc::Machine machine(vpc::ClockMode::real);
  std::unique_ptr<vpc::Frontend> inner;
  vpc::WindowOptions options;
  std::unique_ptr<vpc::AudioOutput> audio;
  std::unique_ptr<vpc::WavOutput> wav;
#ifdef QZ_KEY_FEED
  // As the host does it, but at the chip's own rate, as the older build
  // played: the resampler's cost is its own benchmark's business.
  vpc::KeyFeed keys(machine, false);
  machine.add_timed(&keys);
  vpc::SdlAudioOutput* device = nullptr;
  if (shell == Shell::headless_fm) wav = open_wav("/dev/null", vpc::SoundMixer::kRate);
  if (shell == Shell::window_fm) {
    inner = open_window(machine, keys, options);
    audio = std::make_unique<vpc::SdlAudioOutput>(vpc::SoundMixer::kRate, [&machine] { machine.start_wall_clock(); }, nullptr);
    device = static_cast<vpc::SdlAudioOutput*>(audio.get());
  }
  if (audio || wav) {
    machine.install_sound(std::make_unique<vpc::SoundMixer>(vpc::OplKind::nuked, vpc::SoundMixer::kRate));
    if (device) machine.sound()->rate_at_first_sound([device] { return device->open_for_sound(); });
  }
#endif
  if (shell == Shell::window_fm && !inner) return {-1, -1, -1, -1};
  PresentationClock frontend(machine, inner.get());
  vpc::OutputHost host(&frontend, audio.get());
  if (wav) host.add_sink(wav.get());
  machine.set_time_limit(static_cast<Time>(limit * kSecond));
  std::optional<vpc::ProgramRun> run(std::in_place, machine, &host);
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(kData);
  std::string arg0 = "intro", arg1 = "QZ";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const double cpu0 = process_cpu();
  const long wake0 = main_thread_wakeups(), all0 = all_thread_wakeups();
  frontend.origin = start_wall_clock(machine, built);
  const Time t0 = vpc::host_now();
  run->run([&] { return intro_main(2, argv); }, quit_program);
  const double wall = static_cast<double>(vpc::host_now() - t0) / kSecond;
  const double cpu = process_cpu() - cpu0;
  const long wakeups = main_thread_wakeups() - wake0, all = all_thread_wakeups() - all0;
  std::filesystem::current_path(cwd);
  run.reset();
#ifdef QZ_KEY_FEED
  machine.remove_timed(&keys);
#endif

  std::vector<double> e = frontend.errors_ms;
  for (double& x : e) x = std::abs(x);
  std::sort(e.begin(), e.end());
  double mean = 0;
  for (double x : e) mean += x;
  return {100 * cpu / wall, static_cast<double>(wakeups) / wall, e.empty() ? 0 : mean / static_cast<double>(e.size()),
          e.empty() ? 0 : e[e.size() * 99 / 100], static_cast<double>(all) / wall,
          frontend.errors_ms.empty() ? 0 : frontend.errors_ms.front()};
}

void report(benchmark::State& state, const Outcome& o) {
  state.counters["cpu_percent"] = o.cpu_percent;
  state.counters["wakeups_per_s"] = o.wakeups_per_second;
  state.counters["all_threads_wakeups_per_s"] = o.all_wakeups_per_second;
  state.counters["first_frame_late_ms"] = o.first_late_ms;
  state.counters["error_mean_ms"] = o.error_mean_ms;
  state.counters["error_p99_ms"] = o.error_p99_ms;
}

void BM_ClockIntroHeadlessQuiet(benchmark::State& state) {
  for (auto _ : state) report(state, run_intro(Shell::headless_quiet, kSeconds));
}

void BM_ClockIntroHeadlessFm(benchmark::State& state) {
  for (auto _ : state) report(state, run_intro(Shell::headless_fm, kSeconds));
}

// Argument 1 forces SDL's software renderer (the older build's software path).
void BM_ClockIntroWindowFm(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  if (state.range(0)) setenv("SDL_RENDER_DRIVER", "software", 1);
  for (auto _ : state) {
    const Outcome o = run_intro(Shell::window_fm, kSeconds);
    if (o.cpu_percent < 0) state.SkipWithError("no window");
    report(state, o);
  }
  unsetenv("SDL_RENDER_DRIVER");
}

struct Write {
  Time at;
  std::uint8_t reg, value;
};

// What the card is told in the same seconds of the intro, on the virtual clock.
const std::vector<Write>& intro_register_stream() {
  static const std::vector<Write> stream = [] {
    std::vector<Write> writes;
    vpc::Machine machine(vpc::ClockMode::virtual_time);
    struct Tap : vpc::PortDevice {
      vpc::Machine& m;
      std::vector<Write>& out;
      std::uint8_t reg = 0;
      Tap(vpc::Machine& mm, std::vector<Write>& o) : m(mm), out(o) { m.map_ports(0x388, 0x389, this); }
      std::uint8_t port_read(std::uint16_t p) override { return m.opl_card.port_read(p); }
      void port_write(std::uint16_t p, std::uint8_t v) override {
        if (p == 0x388) reg = v;
        if (p == 0x389) out.push_back({m.now(), reg, v});
        m.opl_card.port_write(p, v);
      }
    } tap(machine, writes);
    vpc::OutputHost screen_host;
    machine.set_time_limit(static_cast<Time>(kSeconds * kSecond));
    vpc::ProgramRun run(machine, &screen_host);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(kData);
    std::string arg0 = "intro", arg1 = "QZ";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    run.run([&] { return intro_main(2, argv); }, quit_program);
    std::filesystem::current_path(cwd);
    return writes;
  }();
  return stream;
}

// The floor: Nuked alone renders the intro's register stream, woken at
// every refresh to render up to the wall clock, as a player would.
void BM_ClockBareNukedPaced(benchmark::State& state) {
  const auto& stream = intro_register_stream();
  const auto frame_at = [](Time t) {
    return static_cast<std::int64_t>(static_cast<__int128>(t) * vpc::SoundMixer::kRate / kSecond);
  };
  std::vector<std::int16_t> out(static_cast<std::size_t>(vpc::SoundMixer::kRate) * 2);
  constexpr Time kRefresh = kSecond * 800 * 449 / 25175000;
  for (auto _ : state) {
    auto opl = vpc::make_opl_emulator(vpc::OplKind::nuked, vpc::SoundMixer::kRate);
    const double cpu0 = process_cpu();
    const Time t0 = vpc::host_now();
    std::size_t next = 0;
    std::int64_t done = 0;
    for (Time t = kRefresh; t <= static_cast<Time>(kSeconds * kSecond); t += kRefresh) {
      vpc::host_sleep_until(t0 + t);
      for (; next < stream.size() && stream[next].at <= t; ++next) {
        const std::int64_t to = frame_at(stream[next].at);
        opl->render(out.data(), static_cast<int>(to - done));
        done = to;
        opl->write(stream[next].reg, stream[next].value);
      }
      const std::int64_t to = frame_at(t);
      opl->render(out.data(), static_cast<int>(to - done));
      done = to;
      benchmark::DoNotOptimize(out.data());
    }
    const double wall = static_cast<double>(vpc::host_now() - t0) / kSecond;
    state.counters["cpu_percent"] = 100 * (process_cpu() - cpu0) / wall;
  }
}

// Exec to the first picture the window presents: the probe library, loaded
// before SDL, notes the time of the first SDL_RenderPresent.
void BM_ClockStartupToFirstFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  const std::string stamp = "/tmp/qz-bench-first-frame-" + std::to_string(::getpid());
  const std::string preload = std::string("LD_PRELOAD=") + QZ_FIRST_PRESENT_PROBE;
  const std::string stamp_env = "QZ_FIRST_PRESENT_STAMP=" + stamp;
  for (auto _ : state) {
    std::remove(stamp.c_str());
    std::vector<std::string> env_strings = {preload, stamp_env, "SDL_AUDIODRIVER=dummy"};
    if (state.range(0)) env_strings.push_back("SDL_RENDER_DRIVER=software");
    for (char** e = environ; *e; ++e) env_strings.push_back(*e);
    std::vector<char*> env;
    for (auto& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);
    // Should the window not open, the frames go somewhere harmless.
    std::string arg0 = kIntro, arg1 = "--time-limit=3", arg2 = "--frames=/tmp/qz-bench-no-window", arg3 = "QZ";
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), arg3.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(kData);
    pid_t pid = 0;
    const Time spawned = vpc::host_now();
    const int rc = posix_spawn(&pid, kIntro.c_str(), &actions, nullptr, argv, env.data());
    std::filesystem::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      state.SkipWithError("cannot start intro");
      return;
    }
    Time first = 0;
    while (vpc::host_now() - spawned < 5 * kSecond) {
      std::ifstream in(stamp);
      if (in >> first) break;
      vpc::host_sleep_until(vpc::host_now() + vpc::kMillisecond);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (first == 0) {
      state.SkipWithError("no frame on screen");
      return;
    }
    state.counters["first_frame_ms"] = static_cast<double>(first - spawned) / 1e6;
  }
  std::remove(stamp.c_str());
}

double spread_max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double spread_min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void real_time_runs(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Repetitions(repetitions())->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", spread_min)->ComputeStatistics("max", spread_max);
}

BENCHMARK(BM_ClockBareNukedPaced)->Apply(real_time_runs);
BENCHMARK(BM_ClockIntroHeadlessQuiet)->Apply(real_time_runs);
BENCHMARK(BM_ClockIntroHeadlessFm)->Apply(real_time_runs);
BENCHMARK(BM_ClockIntroWindowFm)->Arg(0)->Arg(1)->Apply(real_time_runs);
BENCHMARK(BM_ClockStartupToFirstFrame)->Arg(0)->Arg(1)->Apply(real_time_runs);

}  // namespace

BENCHMARK_MAIN();
