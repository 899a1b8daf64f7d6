#include "host/audio/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "host/util/port_clock.h"

namespace vpc {

namespace {

// The server's buffer (it starts the stream, and starts it again after it
// ran dry, at half of it; the sink reads a quarter of it at a time).
constexpr Time kServerBuffer = 35 * kMillisecond;
// The least the server holds at a refresh, kept: what the sink reads ahead,
// a refresh without sound (the resampler gives none at every sixth or so),
// and a little; a note is still taken within 40 ms of its time.
constexpr Time kLevel = 20 * kMillisecond;
constexpr Time kSlack = 10 * kMillisecond;       // held over the level a second long: passed over
constexpr Time kStartSlack = 2 * kMillisecond;   // held over it in the stream's first 0.2 s: passed over
// At the sink's first reading: the level and half the rise of a refresh's
// sound over what the sink reads meanwhile.
constexpr Time kStartAim = kLevel + 6 * kMillisecond;
// Held for the sink while it comes: a refresh's sound more than the start.
constexpr Time kHeld = kStartAim + 15 * kMillisecond;
constexpr Time kLongestWait = 3 * kSecond;  // for a sink to come (its buffer holds 2 s at most)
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
  opened_at_ = host_now();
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
    arrival_.heard(static_cast<Time>(t->sink_usec) * kMicrosecond, at, realtime_now());
    if (!once_read_ && t->playing) {
      // The stream keeps the level it starts at: it is set at once, then
      // as closely as it goes a fifth of a second after.
      once_read_ = true;
      first_read_ = true;
      first_watch_ = true;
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

// Of the silence put in at the start, what the server has read by `read`.
std::uint64_t PulseOutput::padding_read(std::uint64_t read) const {
  const std::uint64_t at = pad_at_.load(std::memory_order_relaxed);
  return read <= at ? 0 : std::min(read - at, padded_.load(std::memory_order_relaxed));
}

std::uint64_t PulseOutput::frames_played() const {
  const std::uint64_t read = server_read();
  return read - padding_read(read) + passed_.load(std::memory_order_relaxed);
}

std::uint64_t PulseOutput::frames_queued() const {
  const std::uint64_t read = server_read();
  const std::uint64_t padding_left = padded_.load(std::memory_order_relaxed) - padding_read(read);
  return written_seen_.load(std::memory_order_relaxed) - read - padding_left + held_seen_.load(std::memory_order_relaxed);
}

void PulseOutput::play(const std::vector<std::int16_t>& stereo) {
  if (!c_->stream) return;
  follow_the_server();
  given_ += stereo.size() / 2;
  if (writing_) {
    write_on(stereo);
  } else {
    hold_newest(stereo);
  }
  // (the written count first: frames going from held to written are
  // counted twice for a moment, never missed)
  written_seen_.store(written_, std::memory_order_relaxed);
  held_seen_.store(held_.size() / 2, std::memory_order_relaxed);
  passed_.store(given_ + padded_.load(std::memory_order_relaxed) - written_ - held_.size() / 2,
                std::memory_order_relaxed);
  // The library sends what was written (and the question on the timing)
  // from its loop: now, not a refresh late.
  c_->dispatch();
}

// Until the sink comes to the stream the newest frames given wait here, and
// the server gets them then: the first sound heard is the newest, and the
// stream starts near its level (not a second and more of sound behind).
void PulseOutput::hold_newest(const std::vector<std::int16_t>& stereo) {
  held_.insert(held_.end(), stereo.begin(), stereo.end());
  const std::size_t most = 2 * frames_in(kHeld, rate_);
  if (held_.size() > most) {
    held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(most));
    ++drops_;
  }
  if (!arrival_.come() && host_now() - opened_at_ <= kLongestWait) return;
  if (held_.empty()) return;
  const std::uint64_t frames = held_.size() / 2;
  if (pa_stream_write(c_->stream, held_.data(), frames * 4, nullptr, 0, PA_SEEK_RELATIVE) == 0) written_ += frames;
  std::vector<std::int16_t>().swap(held_);
  writing_ = true;
}

// Silence ahead of what comes next, once: a stream that started low (the
// sink came as a refresh brought no sound) starts at its level.
void PulseOutput::put_silence(std::uint64_t frames) {
  const std::vector<std::int16_t> silence(2 * frames, 0);
  if (pa_stream_write(c_->stream, silence.data(), frames * 4, nullptr, 0, PA_SEEK_RELATIVE) != 0) return;
  pad_at_.store(written_, std::memory_order_relaxed);
  padded_.store(frames, std::memory_order_relaxed);
  written_ += frames;
}

void PulseOutput::write_on(const std::vector<std::int16_t>& stereo) {
  const std::uint64_t frames = stereo.size() / 2;
  // The server keeps its level: at the sink's first reading what it holds
  // over that (the sink may have come a refresh or two after it said) is
  // passed over at once, and what it held over that a fifth of a second,
  // then a second, long (a device slower than the host's clock, a stall
  // caught up with). It starts again by itself after it ran dry.
  std::uint64_t left = written_ - server_read();
  std::uint64_t skip = 0;
  if (first_read_) {
    first_read_ = false;
    const std::uint64_t aim = frames_in(kStartAim, rate_);
    if (left > aim) skip = left - aim;
    if (left < aim) put_silence(aim - left);
    left = aim;
  }
  least_left_ = std::min(least_left_, left);
  watched_ += frames;
  if (watched_ >= static_cast<std::uint64_t>(rate_)) {
    const std::uint64_t most = frames_in(kLevel + (first_watch_ ? kStartSlack : kSlack), rate_);
    if (skip_ == 0 && least_left_ != ~std::uint64_t{0} && least_left_ > most) skip = least_left_ - frames_in(kLevel, rate_);
    first_watch_ = false;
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
  if (passed < frames &&
      pa_stream_write(c_->stream, stereo.data() + 2 * passed, (frames - passed) * 4, nullptr, 0, PA_SEEK_RELATIVE) == 0) {
    written_ += frames - passed;
  }
}

}  // namespace vpc
