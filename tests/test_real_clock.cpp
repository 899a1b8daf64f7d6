// The real clock against the virtual one: the same frames on the same
// refreshes, from the first, whatever the host does between them. These
// runs take wall time (a second or two each); what a loaded machine may
// change is only how late a refresh goes out, never what it shows.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/session/output_host.h"
#include "engine/sound/timer.h"
#include "flow/common/scene.h"
#include "host/video/frame.h"
#include "host/video/frontend.h"
#include "host/util/port_clock.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tests/support.h"

namespace {

using vpc::kMillisecond;
using vpc::Time;

struct Refresh {
  std::uint64_t hash;
  Time late;  // host time past the refresh's due time on the wall clock
};

class RecordingFrontend : public vpc::Frontend {
 public:
  explicit RecordingFrontend(const vpc::Machine& m) : machine_(m) {}
  void show_frame(const vpc::Vga& vga, Time t) override {
    refreshes.push_back({vpc::frame_hash(vga), vpc::host_now() - machine_.wall_time_of(t)});
  }
  std::vector<Refresh> refreshes;

 private:
  const vpc::Machine& machine_;
};

constexpr int kFrames = 16;           // of 21 ticks: 1.3 s
constexpr int kStallAfterFrame = 6;   // the host stops the program here...
constexpr Time kStall = 150 * kMillisecond;  // ...for this long, past forgiveness
constexpr Time kDeviceOpen = 120 * kMillisecond;  // a slow window open before the start

// A scene as the programs run one: draw, palette, wait_frame. With `host`,
// the host is slow to open its devices and stalls once in the middle.
std::vector<Refresh> run_scene(vpc::ClockMode mode, bool host) {
  vpc::Machine machine(mode);
  RecordingFrontend frontend(machine);
  vpc::OutputHost screen_host(&frontend);
  vpc::ProgramRun run(machine, &screen_host);
  if (host) vpc::host_sleep_until(vpc::host_now() + kDeviceOpen);
  run.run([&] {
    bios_set_video_mode(0x13);
    clock_install();
    frame_period = 21;
    tick_count = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      std::fill_n(vga_window() + frame * 320, 320, static_cast<std::uint8_t>(frame + 1));
      port_out(0x3C8, 1);
      for (int c = 0; c < 3; ++c) port_out(0x3C9, static_cast<std::uint8_t>(frame * 4));
      if (host && frame == kStallAfterFrame) vpc::host_sleep_until(vpc::host_now() + kStall);
      wait_frame();
    }
    clock_remove();
    return 0;
  });
  return frontend.refreshes;
}

TEST(RealClock, FramesLandOnTheVirtualClocksRefreshesFromTheFirst) {
  const std::vector<Refresh> real = run_scene(vpc::ClockMode::real, true);
  const std::vector<Refresh> virt = run_scene(vpc::ClockMode::virtual_time, false);
  ASSERT_EQ(real.size(), virt.size());
  ASSERT_GT(real.size(), 90u);
  for (std::size_t i = 0; i < real.size(); ++i) EXPECT_EQ(real[i].hash, virt[i].hash) << "refresh " << i;
  // On the wall clock: none early by more than the millisecond the sleeps
  // aim ahead for the host's wake-up latency (a clock that did not wait
  // would show them up to a refresh early), and few late by more than a
  // refresh: the one after the stall, and what a loaded machine adds, up to
  // a tenth of them.
  const std::size_t allowed_late = 1 + real.size() / 10;
  std::size_t late = 0;
  for (std::size_t i = 0; i < real.size(); ++i) {
    EXPECT_GE(real[i].late, -kMillisecond) << "refresh " << i << " went out early";
    if (real[i].late > 14 * kMillisecond) ++late;
  }
  EXPECT_LE(late, allowed_late);
}

TEST(RealClock, OneIdleStepDeliversOneClockTickHoweverFarBehindTheWallClock) {
  vpc::Machine machine(vpc::ClockMode::real);
  vpc::ProgramRun run(machine);
  run.run([&] {
    clock_install();
    tick_count = 0;
    // The host keeps the program from its wait for 40 ms (ten ticks of the
    // clock, under the stall forgiveness); the wait then looks again.
    vpc::host_sleep_until(vpc::host_now() + 40 * kMillisecond);
    std::uint32_t seen = tick_count;
    for (int step = 0; step < 200 && tick_count < 10; ++step) {
      cpu_idle();
      EXPECT_LE(tick_count, seen + 1) << "step " << step;
      seen = tick_count;
    }
    EXPECT_EQ(tick_count, 10u);
    clock_remove();
    return 0;
  });
}

TEST(RealClock, AWaitingProgramSleepsAtMostOnceARefresh) {
  vpc::Machine machine(vpc::ClockMode::real);
  vpc::ProgramRun run(machine);
  run.run([&] {
    clock_install();
    frame_period = 21;
    tick_count = 0;
    for (int frame = 0; frame < 6; ++frame) wait_frame();
    clock_remove();
    return 0;
  });
  EXPECT_GT(machine.host_sleeps(), 0u);
  EXPECT_LE(machine.host_sleeps(), machine.vga.frames_shown);
}

// The whole program, headless: the real clock's hash log (frame, machine
// time, hash) is the virtual clock's, line for line, and the run takes its
// time on the wall clock rather than racing through.
TEST(RealClock, EndingLogsTheSameFramesAsOnTheVirtualClock) {
  ScopedWorkDir dir;
  auto run = [](const std::string& clock) {
    const std::string cmd = std::string("cd ") + QZ_DEMO_DATA + " && " + QZ_ENDING_BIN +
                            " --video=headless --time-limit=1.5 --clock=" + clock + " --hash-log=" +
                            std::filesystem::current_path().string() + "/" + clock + ".log QZ >/dev/null 2>&1";
    const Time start = vpc::host_now();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(clock + ".log");
    std::stringstream log;
    log << in.rdbuf();
    return std::make_pair(log.str(), vpc::host_now() - start);
  };
  const auto [real, real_wall] = run("real");
  const auto [virt, virt_wall] = run("virtual");
  EXPECT_GT(std::count(virt.begin(), virt.end(), '\n'), 100);
  EXPECT_EQ(real, virt);
  EXPECT_GE(real_wall, 1490 * kMillisecond);
}

}  // namespace
