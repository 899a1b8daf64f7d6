// The window paced to the display under Xvfb, whose Present extension
// reports a steady 60 Hz: 10 s of the intro with --present-log, and the
// pattern the log shows. Every refresh has a line (one each 16.7 ms), the
// frames shown are the machine's own numbers in order, and of each 70
// frames 60 are shown with the 10 skipped spread out (never two within 6
// frames). A refresh the loaded host missed may leave one window of 70 off
// by a frame, and a skip pair closer: a few of those are let pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>

#include "tests/support.h"

namespace {

TEST(WindowPacing, PacedToXvfbsRefreshesShows60Of70FramesEvenly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer build: its frame times are not the pacing's";
#endif
  ScopedWorkDir dir;
  const ShellResult r = run_shell("SDL_VIDEODRIVER=x11 " QZ_SOURCE_DIR "/tests/xvfb.sh " QZ_INTRO_BIN
                                  " --data=" QZ_DEMO_DATA " --audio=none --time-limit=11 --present-log=present QZ");
  if (r.status == 77) GTEST_SKIP() << r.out;
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(r.err.find("no display"), std::string::npos) << "the window did not open: " << r.err;

  // From the first refresh past 0.5 s (the window open and the refreshes
  // known) to 10.5 s: each line the refresh's time in microseconds and the
  // frame it showed.
  std::ifstream log(dir.path() / "present");
  std::int64_t at = 0, frame = 0, last_at = -1, last_frame = -1, first = -1;
  int refreshes = 0, odd_intervals = 0;
  std::set<std::int64_t> shown, skipped;
  while (log >> at >> frame) {
    if (at < 500000 || at > 10500000) continue;
    ++refreshes;
    if (first < 0) {
      first = frame;
    } else {
      const std::int64_t interval = at - last_at;
      if (interval < 15000 || interval > 18500) ++odd_intervals;
      EXPECT_GE(frame, last_frame) << "frame " << frame << " after frame " << last_frame;
      for (std::int64_t k = last_frame + 1; k < frame; ++k) skipped.insert(k);
    }
    shown.insert(frame);
    last_at = at;
    last_frame = frame;
  }
  ASSERT_GE(refreshes, 590) << "refreshes in 10 s";
  EXPECT_LE(odd_intervals, 3) << "refreshes not 16.7 ms after the one before";

  std::string pattern;
  int off = 0;
  for (std::int64_t start = first; start + 70 <= last_frame; start += 70) {
    int count = 0;
    for (std::int64_t k = start; k < start + 70; ++k) count += static_cast<int>(shown.count(k));
    pattern += " " + std::to_string(count) + "/" + std::to_string(70 - count);
    if (count < 59 || count > 61) ++off;
  }
  int close_pairs = 0;
  std::int64_t previous = -100;
  for (const std::int64_t k : skipped) {
    if (k - previous < 6) ++close_pairs;
    previous = k;
  }
  std::printf("%d refreshes, %zu frames skipped; shown/skipped per 70 frames:%s\n", refreshes, skipped.size(),
              pattern.c_str());
  EXPECT_LE(off, 1) << "windows of 70 frames not at 60 shown:" << pattern;
  EXPECT_LE(close_pairs, 2) << "skips within 6 frames of the one before";
}

}  // namespace
