#include "host/audio/device_feed.h"

#include <algorithm>
#include <cstring>

namespace vpc {

namespace {

constexpr std::size_t kRingFrames = 1 << 14;  // 0.34 s at 48 kHz, far more than is ever kept

}  // namespace

DeviceFeed::DeviceFeed(int rate)
    : rate_(rate), ring_(kRingFrames), pace_(rate, static_cast<std::size_t>(kAim * rate / kSecond)) {}

void DeviceFeed::fill(std::int16_t* out, std::size_t frames, Time now) {
  pace_.took(now, frames);
  const std::size_t least = frames_in(kLeastLeft), aim = frames_in(kAim);
  std::size_t queued = ring_.queued();
  if (queued > frames + frames_in(kMostKept)) {  // the device stood still a while
    ring_.take(nullptr, queued - frames - aim);
    drops_.fetch_add(1, std::memory_order_relaxed);
    queued = frames + aim;
  }
  // Silence first. At the first sound, as much as leaves the ring its aim
  // and one more hand-over from the main thread after this buffer, so the
  // next buffers find theirs; later, where the ring would run low.
  std::size_t silence = 0;
  if (!started_) {
    if (queued == 0) {
      std::memset(out, 0, frames * 4);
      return;
    }
    started_ = true;
    const std::size_t keep = aim + last_given_.load(std::memory_order_relaxed);
    silence = frames - (queued > keep ? std::min(queued - keep, frames) : 0);
    least_left_ = queued;
    watched_ = 0;
  } else if (queued < frames + least) {
    silence = frames + least - queued;
    underruns_.fetch_add(1, std::memory_order_relaxed);
  }
  silence = std::min(silence, frames);
  std::memset(out, 0, silence * 4);
  const std::size_t got = ring_.take(out + 2 * silence, frames - silence);
  std::memset(out + 2 * (silence + got), 0, (frames - silence - got) * 4);
  // What the last second never needed goes: the ring keeps only what the
  // worst moment of that second took, and a little.
  least_left_ = std::min(least_left_, queued - got);
  watched_ += frames;
  if (watched_ >= static_cast<std::size_t>(rate_)) {
    std::size_t kept = least_left_;
    if (least_left_ > aim + frames_in(kSlack)) {
      ring_.take(nullptr, least_left_ - aim);
      drops_.fetch_add(1, std::memory_order_relaxed);
      kept = aim;
    }
    pace_.kept_at_least(kept);
    least_left_ = ring_.queued();
    watched_ = 0;
  }
}

void DeviceFeed::give(const std::vector<std::int16_t>& stereo) {
  if (stereo.empty()) return;
  const double ratio = pace_.ratio();
  paced_.clear();
  follower_.process(stereo.data(), stereo.size() / 2, ratio, paced_);
  // What finds no room (the device stopped taking) is passed over.
  const std::size_t frames = paced_.size() / 2;
  last_given_.store(frames, std::memory_order_relaxed);
  if (ring_.write(paced_.data(), frames) < frames) drops_.fetch_add(1, std::memory_order_relaxed);
  // (the ring first: frames on their way are counted as not played yet
  // for a moment, never as played)
  ratio_.store(ratio, std::memory_order_relaxed);
  given_.fetch_add(stereo.size() / 2, std::memory_order_relaxed);
  held_.store(follower_.held(), std::memory_order_relaxed);
}

// In frames given: the ring's frames are at the device's pace.
std::uint64_t DeviceFeed::frames_queued() const {
  return static_cast<std::uint64_t>(double(ring_.queued()) / ratio_.load(std::memory_order_relaxed));
}

std::uint64_t DeviceFeed::frames_played() const {
  const double waiting = held_.load(std::memory_order_relaxed) + double(frames_queued());
  const auto given = static_cast<double>(given_.load(std::memory_order_relaxed));
  return static_cast<std::uint64_t>(std::max(0.0, given - waiting));
}

}  // namespace vpc
