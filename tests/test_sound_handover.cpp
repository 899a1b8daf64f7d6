// The way the sound goes to the device: the ring between the main thread
// and the device's, and the moment the machine hands the sound over (before
// it waits for a refresh on the real clock, so the device has it sooner).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/audio/frame_ring.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/program_run.h"
#include "pc/sound/mixer.h"

namespace {

std::vector<std::int16_t> frames_from(int first, int count) {
  std::vector<std::int16_t> v;
  for (int i = 0; i < count; ++i) {
    v.push_back(static_cast<std::int16_t>(first + i));
    v.push_back(static_cast<std::int16_t>(-(first + i)));
  }
  return v;
}

TEST(FrameRing, FramesComeOutInOrderAcrossTheWrapAndTheFullRingTakesNoMore) {
  vpc::FrameRing ring(8);
  std::vector<std::int16_t> out(2 * 8);
  int next = 0, expect = 0;
  // Chunks of 5 into 8 slots, 3 taken at a time: every slot is reused.
  for (int round = 0; round < 20; ++round) {
    const auto chunk = frames_from(next, 5);
    const std::size_t put = ring.write(chunk.data(), 5);
    EXPECT_EQ(put, std::min<std::size_t>(5, 8 - (next - expect)));
    next += static_cast<int>(put);
    const std::size_t got = ring.take(out.data(), 3);
    for (std::size_t i = 0; i < got; ++i, ++expect) {
      ASSERT_EQ(out[2 * i], expect);
      ASSERT_EQ(out[2 * i + 1], -expect);
    }
    EXPECT_EQ(ring.queued(), static_cast<std::uint64_t>(next - expect));
  }
  EXPECT_EQ(ring.written(), static_cast<std::uint64_t>(next));
  EXPECT_EQ(ring.read(), static_cast<std::uint64_t>(expect));
}

TEST(FrameRing, PassingOverCountsAsReadAndTakesNoMoreThanIsThere) {
  vpc::FrameRing ring(16);
  const auto chunk = frames_from(100, 10);
  ring.write(chunk.data(), 10);
  EXPECT_EQ(ring.take(nullptr, 4), 4u);
  std::vector<std::int16_t> out(2 * 16);
  EXPECT_EQ(ring.take(out.data(), 16), 6u);  // only six were left
  EXPECT_EQ(out[0], 104);
  EXPECT_EQ(ring.read(), 10u);
  EXPECT_EQ(ring.queued(), 0u);
}

// A host whose clock only moves when the machine sleeps: it notes when the
// sound comes, when the machine waits and when the picture is out.
class OrderHost : public vpc::Host {
 public:
  vpc::Time wall_now() const override { return now_; }
  void sleep_until(vpc::Time t) override {
    events.push_back("wait");
    now_ = std::max(now_, t);
  }
  void sound_ready(const std::vector<std::int16_t>&, int, vpc::Time t) override {
    events.push_back("sound " + std::to_string(t));
  }
  void frame_ready(const vpc::Vga&, vpc::Time t) override { events.push_back("frame " + std::to_string(t)); }
  std::vector<std::string> events;

 private:
  vpc::Time now_ = 0;
};

TEST(SoundHandover, TheSoundUpToARefreshGoesOutBeforeTheMachineWaitsForIt) {
  vpc::Machine machine(vpc::ClockMode::real);
  OrderHost host;
  machine.install_sound(std::make_unique<vpc::SoundMixer>(vpc::OplKind::none));
  vpc::ProgramRun run(machine, &host);
  run.run([&] {
    while (machine.vga.frames_shown < 3) machine.idle();
    return 0;
  });
  // Each refresh: its sound, the wait for its wall time, its picture.
  std::vector<std::string> refreshes;
  for (std::size_t i = 0; i + 2 < host.events.size(); ++i) {
    if (host.events[i].rfind("sound ", 0) != 0) continue;
    const std::string t = host.events[i].substr(6);
    EXPECT_EQ(host.events[i + 1], "wait") << t;
    EXPECT_EQ(host.events[i + 2], "frame " + t);
    refreshes.push_back(t);
  }
  EXPECT_EQ(refreshes.size(), 3u);
}

}  // namespace
