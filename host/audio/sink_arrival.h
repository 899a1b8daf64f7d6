// Whether a sound server's sink has come to a new stream yet, from what the
// server says of the sink's delay (the time from the sink taking a sample to
// it being heard). A sink still playing what it took before the stream
// opened (a null sink takes 2 s of silence at a time while nothing plays,
// and does not give it back when a stream comes) has a delay that runs down
// as it plays; the stream's first sound waits until that is all but done,
// so that the sink finds the newest. A delay that stays is as low as the
// sink goes: it has come.
#pragma once
#include "pc/core/time.h"

namespace vpc {

class SinkArrival {
 public:
  // A sink due within this is taken as come (the stream is written once a
  // refresh).
  static constexpr Time kComing = 15 * kMillisecond;

  // The server's word: the sink's delay as it was at `at`, read at `now`
  // (both on one clock). A word read again tells only the time since.
  void heard(Time delay, Time at, Time now) {
    if (delay - (now - at) <= kComing) come_ = true;
    if (heard_ && at == last_at_) return;
    if (heard_ && at > last_at_ && last_delay_ - delay <= (at - last_at_) / 2) come_ = true;  // not running down
    heard_ = true;
    last_delay_ = delay;
    last_at_ = at;
  }
  bool come() const { return come_; }

 private:
  bool heard_ = false, come_ = false;
  Time last_delay_ = 0, last_at_ = 0;
};

}  // namespace vpc
