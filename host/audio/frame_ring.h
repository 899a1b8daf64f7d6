// Stereo frames from one thread to another without a lock: the main
// thread writes what the mixer made, the sound device's thread reads. The
// two counts only grow (a frame's number in the stream); each side moves
// only its own.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vpc {

class FrameRing {
 public:
  explicit FrameRing(std::size_t capacity_frames) : frames_(capacity_frames * 2) {}

  std::size_t capacity() const { return frames_.size() / 2; }
  std::uint64_t written() const { return written_.load(std::memory_order_acquire); }
  std::uint64_t read() const { return read_.load(std::memory_order_acquire); }
  std::uint64_t queued() const { return written() - read(); }

  // Writer: as many of `frames` as there is room for; how many went in.
  std::size_t write(const std::int16_t* stereo, std::size_t frames) {
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    const std::size_t room = capacity() - static_cast<std::size_t>(w - read_.load(std::memory_order_acquire));
    const std::size_t n = std::min(frames, room);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = static_cast<std::size_t>((w + i) % capacity()) * 2;
      frames_[at] = stereo[2 * i];
      frames_[at + 1] = stereo[2 * i + 1];
    }
    written_.store(w + n, std::memory_order_release);
    return n;
  }

  // Reader: up to `frames` into `out`, or passed over when `out` is null;
  // how many there were.
  std::size_t take(std::int16_t* out, std::size_t frames) {
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::size_t n = std::min<std::size_t>(frames, written_.load(std::memory_order_acquire) - r);
    for (std::size_t i = 0; out && i < n; ++i) {
      const std::size_t at = static_cast<std::size_t>((r + i) % capacity()) * 2;
      out[2 * i] = frames_[at];
      out[2 * i + 1] = frames_[at + 1];
    }
    read_.store(r + n, std::memory_order_release);
    return n;
  }

 private:
  std::vector<std::int16_t> frames_;
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> read_{0};
};

}  // namespace vpc
