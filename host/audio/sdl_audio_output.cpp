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
// the feed's aim and the machine's way to its refresh add to: a note is
// taken by the device some 20 ms after its time (45 ms at the worst seen
// beside four busy cores; 512 frames gave 7 and 23). A driver whose
// thread wakes once a buffer wakes 47 times a second for it (the window's
// main thread wakes at each of the machine's refreshes besides).
constexpr int kBufferFrames = 1024;

}  // namespace

SdlAudioOutput::SdlAudioOutput(int rate, std::function<void()> on_stall, std::function<void(const std::string&)> notice)
    : rate_(rate), on_stall_(std::move(on_stall)), notice_(std::move(notice)) {}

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
      // The device's thread, for each buffer; the device opens paused, so
      // the feed is there before its first.
      want.callback = [](void* self, Uint8* out, int bytes) {
        static_cast<SdlAudioOutput*>(self)->feed_->fill(reinterpret_cast<std::int16_t*>(out),
                                                        static_cast<std::size_t>(bytes) / 4, host_now());
      };
      want.userdata = this;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
      if (device_) {
        rate_ = have.freq;
        feed_ = std::make_unique<DeviceFeed>(rate_);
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

void SdlAudioOutput::play(const std::vector<std::int16_t>& stereo) {
  if (device_) feed_->give(stereo);  // the mixer opens it at the first sound
}

int SdlAudioOutput::open_for_sound() {
  if (!tried_) open_device();
  return device_ ? rate_ : 0;
}

}  // namespace vpc
