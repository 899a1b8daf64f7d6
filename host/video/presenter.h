// Which machine frame a display refresh shows. The machine makes its
// frames at 70.086 Hz on its own clock; a display refreshes at its own
// rate. Each refresh shows the newest frame that was complete a fixed
// latency before it, so every frame is judged by the same deadline: at
// 60 Hz the ten frames a second that no refresh can show are skipped
// evenly, at 120 Hz and over each frame is held for as many refreshes as
// fall on it, and a display that refreshes when asked (variable refresh)
// shows each frame at its own time plus that latency. The frames' times
// are the machine's: nothing here changes its pace.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "pc/core/time.h"

namespace vpc {

struct MachineFrame {
  std::int64_t number = 0;  // counted as the hash log counts them
  Time done = 0;            // when it is complete, on the clock of the refreshes
  int picture = 0;          // which of the caller's stored pictures it is
};

class FramePicker {
 public:
  explicit FramePicker(Time latency) : latency_(latency) {}
  Time latency() const { return latency_; }
  void set_latency(Time latency) { latency_ = latency; }

  // Frames come in the order the machine made them.
  void add(const MachineFrame& frame);
  // The frame the refresh at `refresh` shows: the newest complete by
  // `refresh - latency`, never older than one shown before; nothing while
  // no frame was complete by then.
  std::optional<MachineFrame> pick(Time refresh);
  // Frames kept: the one last shown and those that came after it.
  const std::deque<MachineFrame>& waiting() const { return frames_; }

 private:
  Time latency_;
  std::deque<MachineFrame> frames_;
};

// The frame each refresh shows, for whole timelines (frame n is complete
// at frames_done[n]): -1 for a refresh before any frame was complete.
std::vector<std::int64_t> present_frames(const std::vector<Time>& frames_done, const std::vector<Time>& refreshes,
                                         Time latency);

}  // namespace vpc
