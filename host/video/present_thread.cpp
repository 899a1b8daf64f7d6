/*
 * Runs one worker loop that paints and presents the newest posted picture, or runs a caller's
 * function between pictures. Jobs reach it under jobs_ and drawing happens under renderer_; the
 * picture path does not hold both at once, so posting goes on while a present waits. The time each
 * present came back is kept until the refresh source collects it.
 */
#include "host/video/present_thread.h"

#include <algorithm>

#include "host/util/port_clock.h"
#include "host/video/frame.h"

namespace vpc {

namespace {
constexpr std::size_t kPresentsKept = 64;
}  // namespace

class PresentThread::Presents : public RefreshSource {
 public:
  explicit Presents(PresentThread& thread) : thread_(thread) {}
  void read(RefreshTimeline& timeline) override { thread_.take_presents(timeline); }
  bool silent_when_idle() const override { return true; }

 private:
  PresentThread& thread_;
};

// thread_ is declared last, so it starts after the other members exist, which run() uses at once.
PresentThread::PresentThread(Paint paint, std::function<void()> present, Time period)
    : paint_(std::move(paint)), present_(std::move(present)), period_(period), thread_([this] { run(); }) {}

PresentThread::~PresentThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(jobs_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void PresentThread::abandon() {
  {
    std::lock_guard<std::mutex> lock(jobs_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.detach();
}

void PresentThread::post(const std::uint32_t* picture, const CaptionView& captions) {
  {
    std::lock_guard<std::mutex> lock(jobs_);
    posted_.assign(picture, picture + kScreenPixels);
    posted_captions_ = captions;
    picture_waits_ = true;
  }
  wake_.notify_one();
}

void PresentThread::call(const std::function<void()>& f) {
  std::unique_lock<std::mutex> lock(jobs_);
  // Only the address is kept: f lives with the caller, which waits until run() clears it. If stop_
  // ends the wait first, f may not have run.
  call_ = &f;
  wake_.notify_one();
  called_.wait(lock, [this] { return call_ == nullptr || stop_; });
}

std::unique_lock<std::mutex> PresentThread::renderer(bool wait) {
  if (wait) return std::unique_lock<std::mutex>(renderer_);
  return std::unique_lock<std::mutex>(renderer_, std::try_to_lock);
}

std::unique_ptr<RefreshSource> PresentThread::presents() { return std::make_unique<Presents>(*this); }

void PresentThread::run() {
  std::unique_lock<std::mutex> lock(jobs_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || picture_waits_ || call_; });
    if (stop_) break;
    if (call_) {
      {
        std::lock_guard<std::mutex> held(renderer_);
        (*call_)();
      }
      call_ = nullptr;
      called_.notify_all();
      continue;
    }
    // Swapping frees posted_ for the next post() while this picture is painted without jobs_, and
    // both buffers keep their storage.
    std::swap(posted_, painting_);
    std::swap(posted_captions_, painting_captions_);
    picture_waits_ = false;
    lock.unlock();
    Time back = 0;
    {
      std::lock_guard<std::mutex> held(renderer_);
      const Time start = host_now();
      paint_(painting_.data(), painting_captions_);
      const Time took = std::min<Time>(host_now() - start, 8 * kMillisecond);
      // Moves a quarter of the way to each new time, capped at 8 ms: from 0, two 4 ms paints give
      // 1, then 1.75 ms.
      paint_time_.store(paint_time_.load() + (took - paint_time_.load()) / 4);
      present_();
      back = host_now();
    }
    lock.lock();
    // Kept for a reader, if there is one: about a second's worth.
    if (presented_.size() >= kPresentsKept) presented_.erase(presented_.begin());
    presented_.push_back(back);
  }
  called_.notify_all();
}

void PresentThread::take_presents(RefreshTimeline& timeline) {
  std::vector<Time> times;
  {
    std::lock_guard<std::mutex> lock(jobs_);
    times.swap(presented_);
  }
  for (const Time t : times) timeline.add_uncounted(t, period_);
}

}  // namespace vpc
