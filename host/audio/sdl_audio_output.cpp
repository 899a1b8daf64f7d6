#include "host/audio/sdl_audio_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/util/port_clock.h"
#include "host/util/port_files.h"
#include "pc/core/time.h"

namespace vpc {

namespace {

// Probing the host's sound systems makes some of their libraries print
// their own complaints; the run says in one line of its own what came of it.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(2)) {
    const int null = ::open(null_device(), O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 2);
      ::close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// A device buffer of 1024 frames (some drivers take only powers of two):
// 21.3 ms at 48 kHz, which the resampler's own holding back (up to 18 ms),
// the ring's aim and the machine's way to its refresh add to: a note is
// taken by the device some 20 ms after its time (45 ms at the worst seen
// beside four busy cores; 512 frames gave 7 and 23). A driver whose
// thread wakes once a buffer wakes 47 times a second for it (the window's
// main thread wakes at each of the machine's refreshes besides).
constexpr int kBufferFrames = 1024;
constexpr Time kLeastLeft = 2 * kMillisecond;  // kept in the ring after a buffer, at the least
constexpr Time kAim = 8 * kMillisecond;        // what the pace aims to keep there
constexpr Time kSlack = 8 * kMillisecond;      // more than that over the aim, a second long, is passed over
constexpr Time kMostKept = 60 * kMillisecond;  // more than that is passed over at once
constexpr std::size_t kRingFrames = 1 << 14;   // 0.34 s at 48 kHz, far more than is ever kept

std::size_t frames_in(Time t, int rate) { return static_cast<std::size_t>(t * rate / kSecond); }

}  // namespace

SdlAudioOutput::SdlAudioOutput(int rate, std::function<void()> on_stall, std::function<void(const std::string&)> notice)
    : rate_(rate), on_stall_(std::move(on_stall)), notice_(std::move(notice)), ring_(kRingFrames) {}

SdlAudioOutput::~SdlAudioOutput() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::open_device() {
  tried_ = true;
  std::string error;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
    } else {
      SDL_AudioSpec want{}, have{};
      want.freq = rate_;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = kBufferFrames;
      want.callback = [](void* self, Uint8* out, int bytes) { static_cast<SdlAudioOutput*>(self)->fill(out, bytes); };
      want.userdata = this;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
      if (device_) {
        rate_ = have.freq;
        pace_ = std::make_unique<DevicePace>(rate_, frames_in(kAim, rate_));
      } else {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    }
  }
  if (!device_) {
    if (notice_) notice_("no sound device (" + error + "); playing silently");
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  if (on_stall_) on_stall_();
  return true;
}

// The device's thread, for each buffer.
void SdlAudioOutput::fill(std::uint8_t* bytes, int length) {
  auto* out = reinterpret_cast<std::int16_t*>(bytes);
  const auto frames = static_cast<std::size_t>(length) / 4;
  pace_->took(host_now(), frames);
  const std::size_t least = frames_in(kLeastLeft, rate_), aim = frames_in(kAim, rate_);
  std::size_t queued = ring_.queued();
  if (queued > frames + frames_in(kMostKept, rate_)) {  // the device stood still a while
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
    if (least_left_ > aim + frames_in(kSlack, rate_)) {
      ring_.take(nullptr, least_left_ - aim);
      drops_.fetch_add(1, std::memory_order_relaxed);
      kept = aim;
    }
    pace_->kept_at_least(kept);
    least_left_ = ring_.queued();
    watched_ = 0;
  }
}

void SdlAudioOutput::play(const std::vector<std::int16_t>& stereo) {
  if (stereo.empty() || !device_) return;  // the mixer opens it at the first sound
  const double ratio = pace_->ratio();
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
std::uint64_t SdlAudioOutput::frames_queued() const {
  return static_cast<std::uint64_t>(double(ring_.queued()) / ratio_.load(std::memory_order_relaxed));
}

std::uint64_t SdlAudioOutput::frames_played() const {
  const double waiting = held_.load(std::memory_order_relaxed) + double(frames_queued());
  const auto given = static_cast<double>(given_.load(std::memory_order_relaxed));
  return static_cast<std::uint64_t>(std::max(0.0, given - waiting));
}

int SdlAudioOutput::open_for_sound() {
  if (!tried_) open_device();
  return device_ ? rate_ : 0;
}

}  // namespace vpc
