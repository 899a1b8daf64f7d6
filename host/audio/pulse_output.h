// The sound device through a PulseAudio server (PipeWire's too), fed from
// the main thread at each refresh: no thread of ours, and the server's own
// buffer is the queue. SDL's PulseAudio driver wakes its thread four times
// a device buffer (the server asks for a quarter buffer at a time); this
// wakes nothing but the main thread's refreshes.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/audio_output.h"

namespace vpc {

class PulseOutput : public SoundDevice {
 public:
  // Nothing when no server answers. The stream opens at the first sound
  // (open_for_sound): `on_stall` is told then, `notice` when it cannot.
  static std::unique_ptr<PulseOutput> connect(int rate, std::function<void()> on_stall,
                                              std::function<void(const std::string&)> notice);
  ~PulseOutput() override;
  void play(const std::vector<std::int16_t>& stereo) override;
  std::string where() const override { return "the sound server"; }
  int rate() const override { return rate_; }
  int open_for_sound() override;
  std::uint64_t frames_played() const override;
  std::uint64_t frames_queued() const override;
  std::uint64_t drops() const override { return drops_.load(std::memory_order_relaxed); }
  std::uint64_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }

 private:
  struct Connection;
  PulseOutput(int rate, std::function<void()> on_stall, std::function<void(const std::string&)> notice);
  bool open_stream();
  void follow_the_server();
  std::uint64_t server_read() const;
  int rate_;
  std::function<void()> on_stall_;
  std::function<void(const std::string&)> notice_;
  bool tried_ = false;
  std::unique_ptr<Connection> c_;
  std::uint64_t written_ = 0;  // the server's count of frames written
  std::atomic<std::uint64_t> drops_{0};
  std::uint64_t skip_ = 0;  // frames still to pass over
  bool once_read_ = false;  // the server has started reading
  std::atomic<std::uint64_t> underruns_{0};
  // Where the server's reading was at a host time, for frames_played().
  std::atomic<std::uint64_t> read_frames_{0};
  std::atomic<std::int64_t> read_at_{0};
  std::atomic<bool> reading_{false};
  std::atomic<std::uint64_t> written_seen_{0};  // written_, for the other threads
  std::atomic<std::uint64_t> passed_{0};        // frames given and passed over
  // The least left in the server's buffer at a refresh, this second.
  std::uint64_t least_left_ = ~std::uint64_t{0};
  std::uint64_t watched_ = 0;
};

}  // namespace vpc
