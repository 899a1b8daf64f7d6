// The window's four figures in one real-clock run of the intro with video
// and sound, as the session sets it up (the sound device asked for 48 kHz,
// the mixer at the device's rate): wake-ups a second of every thread of the
// process, the main thread's among them; the latency from each note's
// key-on (its machine time on the wall clock) to the moment the sound
// device takes that note's first sample; the moments the device found
// nothing queued while the music played, and the sound dropped for being
// too far ahead; and how late the first picture went out after its
// refresh's wall time.
//
// Run under Xvfb, with SDL_AUDIODRIVER naming the driver (pulseaudio with a
// null sink, or dummy). bench/window_figures.sh builds this file against an
// older tree as well and takes turns between the two, with cores kept busy.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/older_trees.h"
#include "bench/resampler_delay.h"
#include "flow/common/startup.h"
#include "flow/intro/intro_main.h"
#include "host/audio/audio_output.h"
#if __has_include("host/audio/sdl_audio_output.h")
#include "host/audio/sdl_audio_output.h"  // the device module's, linked in
#endif
#include "host/input/key_feed.h"
#include "host/session/output_host.h"
#include "host/sinks/sink.h"
#include "host/util/port_clock.h"
#include "host/video/frame.h"
#include "host/video/sdl_window.h"
#include "pc/machine.h"
#include "pc/program_run.h"
#include "pc/sound/mixer.h"
#include "pc/sound/resampler.h"

namespace {

using vpc::kSecond;
using vpc::Time;

const std::string kData = QZ_DEMO_DATA;
constexpr int kDeviceRate = 48000;  // what the session asks of the device

double seconds_per_run() {
  const char* s = std::getenv("QZ_WINDOW_SECONDS");
  return s ? std::max(2.0, std::atof(s)) : 8.0;
}

int repetitions() {
  const char* n = std::getenv("QZ_WINDOW_REPETITIONS");
  return n ? std::max(1, std::atoi(n)) : 3;
}

// Sleeps that ended, of every thread but `skip` (the watch).
long wakeups_of_threads(long skip) {
  long n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (std::atol(task.path().filename().c_str()) == skip) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) n += std::atol(line.c_str() + 24);
    }
  }
  return n;
}

long wakeups_of_thread(long tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
  }
  return 0;
}

long thread_id() { return static_cast<long>(::syscall(SYS_gettid)); }

Time process_cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (Time(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * kSecond + (Time(u.ru_utime.tv_usec) + u.ru_stime.tv_usec) * 1000;
}

Time thread_cpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return Time(ts.tv_sec) * kSecond + ts.tv_nsec;
}

std::int64_t chip_frame_at(Time t) {
  return static_cast<std::int64_t>(static_cast<__int128>(t) * vpc::SoundMixer::kRate / kSecond);
}

// The card's key-ons and where the sound stream starts, as a sink sees them.
class NoteWatch : public vpc::Sink {
 public:
  void sound(const std::vector<std::int16_t>& stereo, int, Time t) override {
    if (frames_ == 0 && stereo.empty()) start_ = t;  // the stream starts after the last silent call
    frames_ += stereo.size() / 2;
  }
  void opl_written(Time t, std::uint8_t reg, std::uint8_t value) override {
    if (reg < 0xB0 || reg > 0xB8) return;
    std::uint8_t& was = b0_[reg - 0xB0];
    if ((value & 0x20) && !(was & 0x20)) key_ons.push_back(t);
    was = value;
  }
  // Whether the stream's first frame is later than machine time t.
  bool before_start(Time t) const { return t < start_; }
  // The output frame that carries machine time t.
  double position(Time t, int rate, double delay) const {
    return double(chip_frame_at(t) - chip_frame_at(start_)) * rate / vpc::SoundMixer::kRate + delay;
  }
  std::vector<Time> key_ons;

 private:
  Time start_ = 0;
  std::uint64_t frames_ = 0;
  std::uint8_t b0_[9] = {};
};

// Every picture the window puts out passes here on its way to SDL.
Time last_present = 0;
long presents = 0;

}  // namespace

struct SDL_Renderer;
extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  real(renderer);
  last_present = vpc::host_now();
  ++presents;
}

namespace {

// The real clock's wait, through the screen where it has one of its own
// (a window paced to the display hands its pictures over meanwhile).
template <class F>
void wait_on(F* screen, Time t) {
  if constexpr (requires { screen->wait_until(t); }) {
    screen->wait_until(t);
  } else {
    vpc::host_sleep_until(t);
  }
}

// The first picture presented at a refresh is stamped with how long after
// the refresh's wall time it was out.
class FirstPicture : public vpc::Frontend {
 public:
  FirstPicture(const vpc::Machine& machine, vpc::Frontend* inner) : machine_(machine), inner_(inner) {}
  void show_frame(const vpc::Vga& vga, Time t) override {
    const long before = presents;
    last_frame_ = t;
    inner_->show_frame(vga, t);
    stamp(before);
  }
  void mode_changed(vpc::VideoMode mode) override { inner_->mode_changed(mode); }
  void release() override { inner_->release(); }
  Time presentation_time() const override { return inner_->presentation_time(); }
  // An override where the screen has the wait (not marked: older trees' have none).
  void wait_until(Time t) {
    const long before = presents;
    wait_on(inner_, t);
    stamp(before);
  }
  bool seen = false;
  double late_ms = 0;

 private:
  // The first present stamped against the frame last made (paced to the
  // display it goes out at a refresh's hand-over, after its own time).
  void stamp(long presents_before) {
    if (seen || presents == presents_before) return;
    seen = true;
    late_ms = double(last_present - machine_.wall_time_of(last_frame_)) / 1e6;
  }
  Time last_frame_ = 0;
  const vpc::Machine& machine_;
  vpc::Frontend* inner_;
};

// The device's own count of what it underran, where it keeps one.
template <class D>
double underruns_of(const D& device) {
  if constexpr (requires { device.underruns(); }) {
    return static_cast<double>(device.underruns());
  } else {
    return -1;
  }
}


using bench::open_window;

struct Figures {
  double all_wakeups = 0, main_wakeups = 0, first_late_ms = 0;
  double cpu_percent = 0;  // every thread but the watch, of the wall time
  std::vector<double> latencies_ms;
  double dry = 0, drops = 0, underruns = -1;
  bool ok = false;
};

Figures run_window(double seconds) {
  Figures f;
  vpc::Machine machine(vpc::ClockMode::real);
  vpc::KeyFeed keys(machine, false);
  machine.add_timed(&keys);
  vpc::WindowOptions options;
#if __has_include("host/video/presenter.h")
  // QZ_WINDOW_PACING=machine: the pictures out at the machine's refreshes,
  // as before the window knew the display's.
  if (const char* p = std::getenv("QZ_WINDOW_PACING"); p && std::string(p) == "machine") {
    options.pacing = vpc::Pacing::machine;
  }
#endif
  auto window = open_window(machine, keys, options);
  if (!window) return f;
  // The device the session takes: the sound server's own client or SDL's
  // (older trees: SDL's).
#if __has_include("host/audio/pulse_output.h")
  const auto owned = vpc::system_sound_device(kDeviceRate, [&machine] { machine.start_wall_clock(); }, nullptr);
  vpc::SoundDevice& device = *owned;
#else
  vpc::SdlAudioOutput device(kDeviceRate, [&machine] { machine.start_wall_clock(); }, nullptr);
#endif
  machine.install_sound(std::make_unique<vpc::SoundMixer>(vpc::OplKind::nuked, device.rate()));
  machine.sound()->rate_at_first_sound([&device] { return device.open_for_sound(); });
  FirstPicture screen(machine, window.get());
  vpc::OutputHost host(&screen, &device);
  NoteWatch notes;
  host.add_sink(&notes);
  machine.set_time_limit(static_cast<Time>(seconds * kSecond));
  std::optional<vpc::ProgramRun> run(std::in_place, machine, &host);

  // The watch: how far the device has taken the stream, every 0.1 ms.
  std::vector<std::pair<Time, std::uint64_t>> taken;
  taken.reserve(static_cast<std::size_t>(seconds * 12000));
  std::atomic<bool> stop = false, playing = false;
  std::atomic<long> watch_tid = 0;
  long dry = 0;
  Time watch_cpu = 0, watch_cpu0 = 0;
  std::atomic<bool> counting = false;
  std::thread watch([&] {
    watch_tid = thread_id();
    bool counted = false;
    while (!stop) {
      if (counting && !counted) {
        counted = true;
        watch_cpu0 = thread_cpu();
      }
      const std::uint64_t played = device.frames_played();
      if (taken.empty() || played != taken.back().second) taken.emplace_back(vpc::host_now(), played);
      if (playing && device.frames_queued() == 0) ++dry;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    watch_cpu = thread_cpu() - watch_cpu0;
  });
  while (watch_tid == 0) std::this_thread::yield();

  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(kData);
  std::string arg0 = "intro", arg1 = "QZ";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const long main_tid = thread_id();
  const long all0 = wakeups_of_threads(watch_tid), main0 = wakeups_of_thread(main_tid);
  const Time t0 = vpc::host_now();
  const Time cpu0 = process_cpu();
  counting = true;
  // The music plays from its first sound to the end of the run.
  struct Playing : vpc::Sink {
    std::atomic<bool>& on;
    explicit Playing(std::atomic<bool>& o) : on(o) {}
    void sound(const std::vector<std::int16_t>& stereo, int, Time) override {
      if (!stereo.empty()) on = true;
    }
  } play_watch(playing);
  host.add_sink(&play_watch);
  run->run([&] { return intro_main(2, argv); }, quit_program);
  playing = false;
  const double wall = double(vpc::host_now() - t0) / kSecond;
  const Time cpu = process_cpu() - cpu0;
  f.all_wakeups = double(wakeups_of_threads(watch_tid) - all0) / wall;
  f.main_wakeups = double(wakeups_of_thread(main_tid) - main0) / wall;
  std::filesystem::current_path(cwd);
  stop = true;
  watch.join();
  f.cpu_percent = 100.0 * double(cpu - watch_cpu) / (wall * kSecond);
  run.reset();
  machine.remove_timed(&keys);

  const double delay = resampler_delay(device.rate());
  for (const Time t : notes.key_ons) {
    // A note keyed before the stream's first frame (its first sound opened
    // the device) has no frame of its own, and its wall time is from before
    // the clock was set again at the opening: it is not counted.
    if (notes.before_start(t)) continue;
    const double at = notes.position(t, device.rate(), delay);
    const auto it = std::find_if(taken.begin(), taken.end(), [at](const auto& p) { return double(p.second) > at; });
    if (it != taken.end()) f.latencies_ms.push_back(double(it->first - machine.wall_time_of(t)) / 1e6);
  }
  f.first_late_ms = screen.late_ms;
  f.dry = double(dry);
  f.drops = double(device.drops());
  f.underruns = underruns_of(device);
  f.ok = true;
  return f;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * double(v.size() - 1) + 0.5)];
}

// One run of the intro's opening per iteration.
void BM_WindowFigures(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under Xvfb");
    return;
  }
  for (auto _ : state) {
    const Figures f = run_window(seconds_per_run());
    if (!f.ok) {
      state.SkipWithError("no window");
      return;
    }
    state.counters["all_threads_wakeups_per_s"] = f.all_wakeups;
    state.counters["main_thread_wakeups_per_s"] = f.main_wakeups;
    state.counters["note_latency_median_ms"] = percentile(f.latencies_ms, 0.5);
    state.counters["note_latency_max_ms"] = percentile(f.latencies_ms, 1.0);
    state.counters["notes"] = double(f.latencies_ms.size());
    state.counters["dry_moments"] = f.dry;
    state.counters["drops"] = f.drops;
    if (f.underruns >= 0) state.counters["underruns"] = f.underruns;
    state.counters["first_frame_late_ms"] = f.first_late_ms;
    state.counters["cpu_percent"] = f.cpu_percent;
  }
}

BENCHMARK(BM_WindowFigures)->Iterations(1)->Repetitions(repetitions())->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
