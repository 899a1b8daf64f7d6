#include "host/audio/device_pace.h"

#include <algorithm>

namespace vpc {

void DevicePace::took(Time at, std::size_t frames) {
  if (count_ != 0 && at - last_at_ >= kStop) count_ = 0;  // the rate so far stands until measured anew
  last_at_ = at;
  taken_ += frames;
  const std::size_t size = marks_.size();
  if (count_ == 0 || at - marks_[(first_ + count_ - 1) % size].at >= kFirstSpan) {
    if (count_ == size) {  // the oldest goes
      first_ = (first_ + 1) % size;
      --count_;
    }
    marks_[(first_ + count_) % size] = {at, taken_};
    ++count_;
  }
  // From the oldest mark to this buffer: what was taken after the oldest
  // mark's buffer, over the time since.
  const Mark& oldest = marks_[first_];
  if (at - oldest.at >= kFirstSpan) {
    measured_.store(double(taken_ - oldest.taken) * kSecond / double(at - oldest.at), std::memory_order_relaxed);
  }
}

double DevicePace::ratio() const {
  const double rate = measured_rate();
  const double least = least_.load(std::memory_order_relaxed);
  double pull = 0;
  if (least >= 0) pull = std::clamp((aim_ - least) * kSecond / (rate * double(kSettle)), -kMostPull, kMostPull);
  return rate / rate_ * (1 + pull);
}

}  // namespace vpc
