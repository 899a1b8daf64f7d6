#include "host/audio/audio_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/util/port_files.h"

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
  int device_frames = 0;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
    } else {
      SDL_AudioSpec want{}, have{};
      want.freq = rate_;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = 512;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
      if (device_) {
        rate_ = have.freq;
        device_frames = have.samples;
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
  // About 30 ms ahead of the machine: short (a note is heard well within
  // 50 ms of its key-on), and enough for a device buffer and a late frame.
  // More than that and a device buffer and a frame behind, the sound
  // catches up.
  lead_bytes_ = static_cast<std::uint32_t>(rate_ / 33) * 4;
  max_queued_bytes_ = lead_bytes_ + static_cast<std::uint32_t>(device_frames + rate_ / 70) * 4;
  const std::vector<std::uint8_t> lead(lead_bytes_, 0);
  SDL_QueueAudio(device_, lead.data(), lead_bytes_);
  SDL_PauseAudioDevice(device_, 0);
  if (on_stall_) on_stall_();
  return true;
}

void SdlAudioOutput::play(const std::vector<std::int16_t>& stereo) {
  if (stereo.empty() || !device_) return;  // the mixer opens it at the first sound
  const auto bytes = static_cast<std::uint32_t>(stereo.size() * 2);
  stream_frames_ += bytes / 4;
  // Too far ahead (a stall, a slow start, a device that drifts): drop the
  // oldest sound, down to the lead, so that what is late does not stay
  // late for the rest of the run.
  std::uint32_t queued = SDL_GetQueuedAudioSize(device_);
  if (queued + bytes > max_queued_bytes_) {
    ++drops_;
    if (queued > lead_bytes_) {
      SDL_ClearQueuedAudio(device_);
      queued = 0;
    }
    const std::uint32_t drop = std::min(bytes, queued + bytes - lead_bytes_);
    SDL_QueueAudio(device_, stereo.data() + drop / 2, bytes - drop);
    return;
  }
  SDL_QueueAudio(device_, stereo.data(), bytes);
}

int SdlAudioOutput::open_for_sound() {
  if (!tried_) open_device();
  return device_ ? rate_ : 0;
}

std::uint64_t SdlAudioOutput::frames_queued() const { return device_ ? SDL_GetQueuedAudioSize(device_) / 4 : 0; }

std::uint64_t SdlAudioOutput::frames_played() const {
  if (!device_) return 0;
  const std::uint64_t queued = SDL_GetQueuedAudioSize(device_) / 4;
  return stream_frames_ > queued ? stream_frames_ - queued : 0;
}

}  // namespace vpc
