// The judder the presenter leaves, per display rate: for the programs'
// pictures (a new one every 21 or 16 ticks of 1/256 s, from the first
// machine frame at or after its time) and the fades' 70 Hz steps, how
// each picture's time on screen differs from its time on the machine
// (in ms: median, min..max, and the spread max - min), and how many
// pictures never reached the screen. The window's own figures, under Xvfb
// and paced either way, are bench/window_judder.sh's.
//
//   build/bench/qz_presenter_judder [SECONDS]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/video/presenter.h"

namespace {

using vpc::kMillisecond;
using vpc::kSecond;
using vpc::Time;

constexpr double kMachineHz = 70.086;
constexpr Time kLatency = 4 * kMillisecond;

struct Judder {
  double median = 0, low = 0, high = 0;
  int lost = 0, pictures = 0;
};

// `shown[j]`: the frame refresh j shows; `picture_of[n]`: the picture of
// frame n.
Judder judder(const std::vector<Time>& frames, const std::vector<Time>& refreshes, const std::vector<std::int64_t>& shown,
              const std::vector<int>& picture_of) {
  const int pictures = picture_of.back();
  std::vector<Time> on(static_cast<std::size_t>(pictures + 1), 0);
  std::vector<bool> seen(on.size(), false);
  for (std::size_t j = 0; j + 1 < refreshes.size(); ++j) {
    if (shown[j] < 0) continue;
    const int p = picture_of[static_cast<std::size_t>(shown[j])];
    on[static_cast<std::size_t>(p)] += refreshes[j + 1] - refreshes[j];
    seen[static_cast<std::size_t>(p)] = true;
  }
  std::vector<double> error;
  Judder j;
  std::size_t n = 0;
  for (int p = 1; p < pictures; ++p) {  // the first and last are cut by the run's ends
    while (n < picture_of.size() && picture_of[n] < p) ++n;
    std::size_t end = n;
    while (end < picture_of.size() && picture_of[end] == p) ++end;
    if (end >= frames.size() || frames[end] + kLatency >= refreshes.back()) break;
    ++j.pictures;
    if (!seen[static_cast<std::size_t>(p)]) {
      ++j.lost;
      continue;
    }
    error.push_back(double(on[static_cast<std::size_t>(p)] - (frames[end] - frames[n])) / kMillisecond);
  }
  if (error.empty()) return j;
  std::sort(error.begin(), error.end());
  j.median = error[error.size() / 2];
  j.low = error.front();
  j.high = error.back();
  return j;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(2.0, std::atof(argv[1])) : 60;
  std::vector<Time> frames;
  for (std::int64_t n = 0;; ++n) {
    const Time t = static_cast<Time>(std::llround(n * kSecond / kMachineHz));
    if (t > seconds * kSecond) break;
    frames.push_back(t);
  }
  struct Content {
    const char* name;
    int ticks;  // 0: a new picture every frame
  };
  const Content contents[] = {{"21-tick pictures", 21}, {"16-tick pictures", 16}, {"70 Hz fade", 0}};
  std::printf("judder: picture's time on screen minus its time on the machine, ms: median (min..max) spread; lost pictures\n");
  std::printf("%-9s %-17s %s\n", "display", "content", "time on screen against the machine's");
  for (const double hz : {50.0, 59.94, 60.0, 75.0, 120.0, 144.0, 165.0, 0.0}) {
    std::vector<Time> refreshes;
    if (hz > 0) {
      for (std::int64_t n = 0;; ++n) {
        const Time t = 3'300'000 + static_cast<Time>(std::llround(n * kSecond / hz));
        if (t > seconds * kSecond) break;
        refreshes.push_back(t);
      }
    } else {
      for (const Time t : frames) refreshes.push_back(t + kLatency);  // refreshes when asked
    }
    const auto paced = vpc::present_frames(frames, refreshes, kLatency);
    for (const Content& c : contents) {
      std::vector<int> picture_of(frames.size());
      for (std::size_t n = 0; n < frames.size(); ++n) {
        picture_of[n] = c.ticks ? static_cast<int>((frames[n] * 256 + c.ticks * kSecond - 1) / (c.ticks * kSecond))
                                : static_cast<int>(n);
      }
      const Judder j = judder(frames, refreshes, paced, picture_of);
      char rate[16];
      if (hz > 0) {
        std::snprintf(rate, sizeof rate, "%g Hz", hz);
      } else {
        std::snprintf(rate, sizeof rate, "variable");
      }
      std::printf("%-9s %-17s %+.2f (%+.2f..%+.2f) %.2f; %d/%d lost\n", rate, c.name, j.median, j.low, j.high,
                  j.high - j.low, j.lost, j.pictures);
    }
  }
  return 0;
}
