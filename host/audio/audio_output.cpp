#include "host/audio/audio_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/audio/fade_out.h"
#include "host/util/paths.h"

namespace vpc {

WavOutput::WavOutput(std::string path, int rate, OutputFailure on_failure)
    : path_(std::move(path)), rate_(rate), on_failure_(std::move(on_failure)) {}

std::unique_ptr<WavOutput> WavOutput::open(const std::string& path, int rate) {
  auto wav = std::make_unique<WavOutput>(path, rate, nullptr);
  if (!wav->create()) return nullptr;
  return wav;
}

WavOutput::~WavOutput() {
  finish();
  if (f_) std::fclose(f_);
}

void WavOutput::fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  if (on_failure_) on_failure_("cannot write " + path_ + ": " + why);
}

bool WavOutput::create() {
  if (auto problem = make_parent_folders(path_)) {
    fail(*problem);
    return false;
  }
  f_ = std::fopen(path_.c_str(), "wbe");  // not handed to a program started later
  if (!f_) {
    fail(std::strerror(errno));
    return false;
  }
  std::setvbuf(f_, nullptr, _IOFBF, kWriteBlock);  // a write every third of a second, not at every refresh
  write_header();
  return true;
}

void WavOutput::write_header() {
  const std::uint32_t data = static_cast<std::uint32_t>(samples_ * 2);
  std::uint8_t h[44];
  auto u32 = [&h](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto u16 = [&h](int at, std::uint16_t v) {
    h[at] = static_cast<std::uint8_t>(v);
    h[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::memcpy(h, "RIFF", 4);
  u32(4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  u32(16, 16);
  u16(20, 1);  // PCM
  u16(22, 2);  // stereo
  u32(24, static_cast<std::uint32_t>(rate_));
  u32(28, static_cast<std::uint32_t>(rate_) * 4);
  u16(32, 4);
  u16(34, 16);
  std::memcpy(h + 36, "data", 4);
  u32(40, data);
  if (std::fseek(f_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, f_) != sizeof h || std::fseek(f_, 0, SEEK_END) != 0) {
    fail(std::strerror(errno));
  }
}

// The last few milliseconds wait, to be faded if they turn out the last.
void WavOutput::play(const std::vector<std::int16_t>& stereo) {
  if (failed_ || stereo.empty()) return;
  if (!f_ && !create()) return;
  held_.insert(held_.end(), stereo.begin(), stereo.end());
  const std::size_t keep = 2 * fade_out_frames(rate_);
  if (held_.size() <= keep) return;
  write_samples(held_.data(), held_.size() - keep);
  held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(keep));
}

void WavOutput::write_samples(const std::int16_t* stereo, std::size_t count) {
  if (failed_ || count == 0) return;
  // Past what a RIFF header can count the file would lie about its length:
  // it ends there, whole.
  const std::uint64_t room = (max_data_bytes_ - samples_ * 2) / 4 * 2;  // whole stereo frames, in samples
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, room));
  std::vector<std::uint8_t>& bytes = bytes_;  // little-endian whatever the host
  bytes.resize(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::uint16_t>(stereo[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(v);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) {
    fail(std::strerror(errno));
    return;
  }
  samples_ += n;
  if (n < count) {
    write_header();
    fail("the file is full (a WAV file holds at most 4 GiB of sound)");
  }
}

void WavOutput::finish() {
  if (!f_) return;
  fade_out(held_.data(), held_.size() / 2);
  write_samples(held_.data(), held_.size());
  held_.clear();
  write_header();
  if (std::fflush(f_) != 0) fail(std::strerror(errno));
}

namespace {

// Probing the host's sound systems makes some of their libraries print
// their own complaints; the run says in one line of its own what came of it.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(2)) {
    const int null = ::open("/dev/null", O_WRONLY);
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

std::uint64_t SdlAudioOutput::frames_played() const {
  if (!device_) return 0;
  const std::uint64_t queued = SDL_GetQueuedAudioSize(device_) / 4;
  return stream_frames_ > queued ? stream_frames_ - queued : 0;
}

}  // namespace vpc
