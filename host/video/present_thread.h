// Presenting on a thread of its own, for a renderer whose present waits
// for the display's refresh (vsync): the machine hands a picture over and
// goes on at once, and the thread paints it and waits for the refresh, so
// presenting never stalls the machine or its sound. The time each present
// comes back is a refresh, so the presents are a refresh source too.
//
// The renderer is the thread's: it paints and presents under the
// renderer's lock, which the machine's thread takes too for SDL's event
// pump (SDL's watch on the window's events changes the renderer's state,
// and the pump shares the present's connection to the display: Xlib
// leaves a thread waiting for good when the display goes away under
// another's call).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/video/caption_lines.h"
#include "host/video/refresh_source.h"

namespace vpc {

class PresentThread {
 public:
  using Paint = std::function<void(const std::uint32_t* picture, const CaptionView& captions)>;
  // `paint` draws a 320x200 picture on the renderer, `present` puts it
  // out and may wait; `period` is the display's nominal refresh period,
  // for counting presents before their own period is known.
  PresentThread(Paint paint, std::function<void()> present, Time period);
  ~PresentThread();
  // The display went away, and a present may wait on it for good: the
  // thread paints nothing more and is left to end on its own. For a
  // thread that was released from its owner (it outlives it).
  void abandon();
  PresentThread(const PresentThread&) = delete;
  PresentThread& operator=(const PresentThread&) = delete;

  // The picture (copied) is painted and presented next; one not yet
  // painted is replaced.
  void post(const std::uint32_t* picture, const CaptionView& captions);
  // `f` runs on the thread with the renderer, between presents; the
  // caller waits for it.
  void call(const std::function<void()>& f);
  // The renderer's lock, for what changes its state from outside (SDL's
  // event pump, a window's change of size): waited for while the thread
  // paints and presents, or only tried (empty if not had).
  std::unique_lock<std::mutex> renderer(bool wait);
  // What painting a picture takes, lately (the present's wait not counted).
  Time paint_time() const { return paint_time_.load(); }
  // The presents as refreshes: silent while nothing is presented.
  std::unique_ptr<RefreshSource> presents();

 private:
  class Presents;
  void run();
  void take_presents(RefreshTimeline& timeline);

  Paint paint_;
  std::function<void()> present_;
  const Time period_;
  std::mutex renderer_;
  std::mutex jobs_;  // all below but the thread
  std::condition_variable wake_, called_;
  std::vector<std::uint32_t> posted_, painting_;
  CaptionView posted_captions_, painting_captions_;
  bool picture_waits_ = false;
  const std::function<void()>* call_ = nullptr;
  bool stop_ = false;
  std::vector<Time> presented_;  // when presents came back, not yet read
  std::atomic<Time> paint_time_{0};
  std::thread thread_;
};

}  // namespace vpc
