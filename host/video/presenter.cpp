#include "host/video/presenter.h"

namespace vpc {

namespace {
// A display that stopped refreshing (a hidden window) must not make the
// frames pile up: beyond this many, the oldest waiting go.
constexpr std::size_t kMaxWaiting = 8;
}  // namespace

void FramePicker::add(const MachineFrame& frame) {
  frames_.push_back(frame);
  while (frames_.size() > kMaxWaiting) frames_.pop_front();
}

std::optional<MachineFrame> FramePicker::pick(Time refresh) {
  const Time deadline = refresh - latency_;
  while (frames_.size() > 1 && frames_[1].done <= deadline) frames_.pop_front();
  // The front is the frame last shown or a newer one; only before the
  // first frame is complete can it be too late for this refresh.
  if (frames_.empty() || frames_.front().done > deadline) return std::nullopt;
  return frames_.front();
}

std::vector<std::int64_t> present_frames(const std::vector<Time>& frames_done, const std::vector<Time>& refreshes,
                                         Time latency) {
  FramePicker picker(latency);
  std::vector<std::int64_t> shown;
  shown.reserve(refreshes.size());
  std::size_t next = 0;
  std::int64_t last = -1;
  for (const Time r : refreshes) {
    // The frames the machine has made by now; the picker judges them.
    while (next < frames_done.size() && frames_done[next] <= r) {
      picker.add({static_cast<std::int64_t>(next), frames_done[next], 0});
      ++next;
    }
    if (const auto f = picker.pick(r)) last = f->number;
    shown.push_back(last);
  }
  return shown;
}

}  // namespace vpc
