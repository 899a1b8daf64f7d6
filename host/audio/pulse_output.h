// The sound device through a PulseAudio server (PipeWire's too), fed from
// the main thread at each refresh: no thread of ours, and the server's own
// buffer is the queue. SDL's PulseAudio driver wakes its thread four times
// a device buffer (the server asks for a quarter buffer at a time); this
// wakes nothing but the main thread's refreshes. A sink that comes late to
// a new stream (see sink_arrival.h) is given the newest sound when it comes,
// and the stream starts at the level it keeps.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/audio_output.h"
#include "host/audio/sink_arrival.h"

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
  void hold_newest(const std::vector<std::int16_t>& stereo);
  void write_on(const std::vector<std::int16_t>& stereo);
  void put_silence(std::uint64_t frames);
  std::uint64_t padding_read(std::uint64_t read) const;
  std::uint64_t server_read() const;
  int rate_;
  std::function<void()> on_stall_;
  std::function<void(const std::string&)> notice_;
  bool tried_ = false;
  std::unique_ptr<Connection> c_;
  std::uint64_t given_ = 0;    // frames play() was given
  std::uint64_t written_ = 0;  // the server's count of frames written (the silence put in too)
  // Until the sink comes to the stream: the newest frames given.
  std::vector<std::int16_t> held_;
  SinkArrival arrival_;
  Time opened_at_ = 0;
  bool writing_ = false;  // the sink has come: what is given is written on
  std::atomic<std::uint64_t> drops_{0};
  std::uint64_t skip_ = 0;  // frames still to pass over
  bool once_read_ = false;  // the server has started reading
  bool first_read_ = false;   // the refresh after that
  bool first_watch_ = false;  // the first watch after that
  std::atomic<std::uint64_t> underruns_{0};
  // Where the server's reading was at a host time, for frames_played().
  std::atomic<std::uint64_t> read_frames_{0};
  std::atomic<std::int64_t> read_at_{0};
  std::atomic<bool> reading_{false};
  std::atomic<std::uint64_t> written_seen_{0};  // written_, for the other threads
  std::atomic<std::uint64_t> held_seen_{0};     // frames held, for the other threads
  std::atomic<std::uint64_t> pad_at_{0}, padded_{0};  // the silence put in at the start: where, how much
  std::atomic<std::uint64_t> passed_{0};        // frames given and passed over (not written, not held)
  // The least left in the server's buffer at a refresh, this second.
  std::uint64_t least_left_ = ~std::uint64_t{0};
  std::uint64_t watched_ = 0;
};

}  // namespace vpc
