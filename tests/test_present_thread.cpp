// Presenting on a thread of its own: the machine's thread hands pictures
// over and never waits for a present, the thread paints the newest one
// handed over (a copy: the machine goes on writing its own), and what
// needs the renderer runs on that thread. The present here waits until
// the test lets it go, as a vsync present waits for the refresh.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/video/frame.h"
#include "host/video/present_thread.h"

namespace vpc {
namespace {

class PresentThreadTest : public ::testing::Test {
 protected:
  // The first pixel and the first caption line of each picture painted.
  struct Painted {
    std::uint32_t pixel;
    std::string caption;
  };


  ~PresentThreadTest() override { let_presents_go(1000); }

  void wait_for_present(int n) {
    std::unique_lock<std::mutex> lock(m);
    changed.wait(lock, [&] { return presents_begun >= n; });
  }
  void let_presents_go(int n) {
    std::lock_guard<std::mutex> lock(m);
    presents_let_go = n;
    changed.notify_all();
  }
  std::vector<std::uint32_t> picture_of(std::uint32_t pixel) { return std::vector<std::uint32_t>(kScreenPixels, pixel); }
  CaptionView caption(const std::string& text) { return CaptionView{{CaptionLine{text, text}}, false}; }

  std::mutex m;
  std::condition_variable changed;
  std::vector<Painted> painted;
  int presents_begun = 0, presents_let_go = 0;
  // Last: it ends first, while what it paints into is still there.
  PresentThread thread{[this](const std::uint32_t* picture, const CaptionView& captions) {
                         std::lock_guard<std::mutex> lock(m);
                         painted.push_back({picture[0], captions.lines.empty() ? "" : captions.lines[0].text});
                         changed.notify_all();
                       },
                       [this] {
                         std::unique_lock<std::mutex> lock(m);
                         ++presents_begun;
                         changed.notify_all();
                         changed.wait(lock, [this] { return presents_let_go >= presents_begun; });
                       },
                       kSecond / 60};
};

TEST_F(PresentThreadTest, PicturesHandedOverDuringAPresentAreReplacedByTheNewestACopyOfIt) {
  auto picture = picture_of(1);
  thread.post(picture.data(), caption("one"));
  wait_for_present(1);  // painted, and its present waits for the refresh
  picture = picture_of(2);
  thread.post(picture.data(), caption("two"));
  picture = picture_of(3);
  thread.post(picture.data(), caption("three"));
  picture = picture_of(4);  // written on after the hand-over: not what is painted
  let_presents_go(1);
  wait_for_present(2);
  std::lock_guard<std::mutex> lock(m);
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[0].pixel, 1u);
  EXPECT_EQ(painted[0].caption, "one");
  EXPECT_EQ(painted[1].pixel, 3u);
  EXPECT_EQ(painted[1].caption, "three");
}

TEST_F(PresentThreadTest, ACallRunsOnThePresentingThreadAndIsDoneWhenItReturns) {
  std::thread::id ran_on;
  thread.call([&] { ran_on = std::this_thread::get_id(); });
  EXPECT_NE(ran_on, std::thread::id());
  EXPECT_NE(ran_on, std::this_thread::get_id());
  // Between presents: one that waits is over before the call runs.
  auto picture = picture_of(5);
  thread.post(picture.data(), {});
  wait_for_present(1);
  std::thread letting_go([this] { let_presents_go(1); });
  int presents_over_when_called = -1;
  thread.call([&] {
    std::lock_guard<std::mutex> lock(m);
    presents_over_when_called = presents_let_go;
  });
  letting_go.join();
  EXPECT_EQ(presents_over_when_called, 1);
}

}  // namespace
}  // namespace vpc
