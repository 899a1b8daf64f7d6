#include "host/audio/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "host/util/port_clock.h"

namespace vpc {

namespace {

// The server starts the stream (and starts it again after it ran dry) once
// it holds this much: enough for two refreshes without sound (the
// resampler gives none at every sixth) and the sink's own reading ahead,
// and a note is still taken within 40 ms of its time.
constexpr Time kServerBuffer = 35 * kMillisecond;
constexpr Time kSlack = 10 * kMillisecond;      // held over the buffer a second long: passed over
constexpr Time kStartExtra = 5 * kMillisecond;  // held over it for the sink's first share
constexpr Time kConnectTimeout = 2 * kSecond;

std::uint64_t frames_in(Time t, int rate) { return t <= 0 ? 0 : static_cast<std::uint64_t>(t * rate / kSecond); }

Time realtime_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<Time>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

// The program's own name, as the server shows it.
const char* client_name() {
#ifdef __GLIBC__
  return program_invocation_short_name;
#else
  return "tolvane";
#endif
}

}  // namespace

struct PulseOutput::Connection {
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;

  ~Connection() {
    if (stream) {
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    if (context) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    if (loop) pa_mainloop_free(loop);
  }

  // Runs the loop until `done` (true: ready, false: failed, empty: not yet)
  // answers, or the time is up.
  template <class Done>
  bool wait_for(Done done) {
    const Time until = host_now() + kConnectTimeout;
    for (;;) {
      if (const auto d = done()) return *d;
      if (host_now() > until || pa_mainloop_prepare(loop, 100000) < 0 || pa_mainloop_poll(loop) < 0 ||
          pa_mainloop_dispatch(loop) < 0) {
        return false;
      }
    }
  }

  // What the server said meanwhile, without waiting.
  void dispatch() {
    while (pa_mainloop_iterate(loop, 0, nullptr) > 0) {
    }
  }
};

std::unique_ptr<PulseOutput> PulseOutput::connect(int rate, std::function<void()> on_stall,
                                                  std::function<void(const std::string&)> notice) {
  std::unique_ptr<PulseOutput> out(new PulseOutput(rate, std::move(on_stall), std::move(notice)));
  Connection& c = *out->c_;
  if (!c.loop) return nullptr;
  c.context = pa_context_new(pa_mainloop_get_api(c.loop), client_name());
  if (!c.context || pa_context_connect(c.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return nullptr;
  const bool ready = c.wait_for([&c]() -> std::optional<bool> {
    switch (pa_context_get_state(c.context)) {
      case PA_CONTEXT_READY: return true;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED: return false;
      default: return std::nullopt;
    }
  });
  return ready ? std::move(out) : nullptr;
}

PulseOutput::PulseOutput(int rate, std::function<void()> on_stall, std::function<void(const std::string&)> notice)
    : rate_(rate), on_stall_(std::move(on_stall)), notice_(std::move(notice)), c_(std::make_unique<Connection>()) {}

PulseOutput::~PulseOutput() = default;

int PulseOutput::open_for_sound() {
  if (!tried_) {
    tried_ = true;
    if (!open_stream()) {
      const std::string why = pa_strerror(pa_context_errno(c_->context));
      if (notice_) notice_("no sound stream (" + why + "); playing silently");
      c_->stream = nullptr;
      rate_ = 0;
    }
  }
  return c_->stream ? rate_ : 0;
}

bool PulseOutput::open_stream() {
  Connection& c = *c_;
  const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(rate_), 2};
  c.stream = pa_stream_new(c.context, "sound", &format, nullptr);
  if (!c.stream) return false;
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(frames_in(kServerBuffer, rate_) * 4);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  pa_stream_set_underflow_callback(
      c.stream, [](pa_stream*, void* self) { static_cast<PulseOutput*>(self)->underruns_.fetch_add(1); }, this);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
  if (pa_stream_connect_playback(c.stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    pa_stream_unref(c.stream);
    return false;
  }
  const bool ready = c.wait_for([&c]() -> std::optional<bool> {
    switch (pa_stream_get_state(c.stream)) {
      case PA_STREAM_READY: return true;
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED: return false;
      default: return std::nullopt;
    }
  });
  if (!ready) {
    pa_stream_unref(c.stream);
    return false;
  }
  if (on_stall_) on_stall_();
  return true;
}

// Where the server's reading is, from its last word on it (asked for at
// each refresh, answered while the main thread sleeps).
void PulseOutput::follow_the_server() {
  Connection& c = *c_;
  c.dispatch();
  if (const pa_timing_info* t = pa_stream_get_timing_info(c.stream)) {
    const Time at = static_cast<Time>(t->timestamp.tv_sec) * kSecond + static_cast<Time>(t->timestamp.tv_usec) * 1000;
    read_frames_.store(static_cast<std::uint64_t>(std::max<std::int64_t>(t->read_index, 0)) / 4,
                       std::memory_order_relaxed);
    read_at_.store(host_now() - (realtime_now() - at), std::memory_order_relaxed);
    reading_.store(t->playing != 0, std::memory_order_relaxed);
    if (!once_read_ && t->playing) {
      // What was let wait for the start goes after a fifth of a second
      // (once the sink has taken its first share), not a second.
      once_read_ = true;
      least_left_ = ~std::uint64_t{0};
      watched_ = static_cast<std::uint64_t>(rate_) * 4 / 5;
    }
  }
  if (pa_operation* o = pa_stream_update_timing_info(c.stream, nullptr, nullptr)) pa_operation_unref(o);
}

// The server's reading now, from its last word and the time since.
std::uint64_t PulseOutput::server_read() const {
  std::uint64_t read = read_frames_.load(std::memory_order_relaxed);
  if (reading_.load(std::memory_order_relaxed)) {
    read += frames_in(host_now() - read_at_.load(std::memory_order_relaxed), rate_);
  }
  return std::min(read, written_seen_.load(std::memory_order_relaxed));
}

std::uint64_t PulseOutput::frames_played() const { return server_read() + passed_.load(std::memory_order_relaxed); }

std::uint64_t PulseOutput::frames_queued() const { return written_seen_.load(std::memory_order_relaxed) - server_read(); }

void PulseOutput::play(const std::vector<std::int16_t>& stereo) {
  if (!c_->stream) return;
  follow_the_server();
  const std::uint64_t frames = stereo.size() / 2;
  // The server starts (and starts again after it ran dry) once it holds
  // its buffer's worth; a server that held far more, a second long (a
  // device slower than the host's clock, a stall caught up with), has the
  // excess passed over.
  const std::uint64_t left = frames_queued();
  least_left_ = std::min(least_left_, left);
  watched_ += frames;
  std::uint64_t skip = 0;
  if (!once_read_ && left > frames_in(kServerBuffer + kSlack, rate_) + skip_) {
    // Not started yet (a sink can take a while to come to a new stream,
    // and takes more than its share when it comes): no more than its
    // buffer and a little waits for it.
    skip = left - frames_in(kServerBuffer + kStartExtra, rate_) - skip_;
  } else if (watched_ >= static_cast<std::uint64_t>(rate_)) {
    const std::uint64_t most = frames_in(kServerBuffer + kSlack, rate_);
    if (least_left_ != ~std::uint64_t{0} && least_left_ > most) skip = least_left_ - frames_in(kServerBuffer, rate_);
    least_left_ = ~std::uint64_t{0};
    watched_ = 0;
  }
  if (frames == 0) return;
  // Passed over: the first frames of this chunk, so the ones after come
  // that much sooner (what the server holds stays as it is).
  skip_ += skip;
  const std::uint64_t passed = std::min(skip_, frames);
  skip_ -= passed;
  if (skip > 0) ++drops_;
  passed_.fetch_add(passed, std::memory_order_relaxed);
  if (passed < frames) {
    const std::uint64_t bytes = (frames - passed) * 4;
    if (pa_stream_write(c_->stream, stereo.data() + 2 * passed, bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0) {
      written_ += frames - passed;
    } else {
      passed_.fetch_add(frames - passed, std::memory_order_relaxed);
    }
  }
  written_seen_.store(written_, std::memory_order_relaxed);
}

}  // namespace vpc
