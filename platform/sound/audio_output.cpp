/*
 * Carries the mixer's interleaved 16-bit stereo samples either to a WAV file or to the SDL sound
 * device. Both outputs are made through a static open that returns null on failure, so an existing
 * object has its file or device. The WAV side writes a provisional header, appends samples and
 * fills in the sizes at the end. The SDL side queues samples instead of using a callback, and
 * bounds the queue so that sound stays close to the picture.
 */
#include "platform/sound/audio_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace vpc {

std::unique_ptr<WavOutput> WavOutput::open(const std::string& path, int rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return nullptr;
  return std::unique_ptr<WavOutput>(new WavOutput(f, path, rate));
}

// With no samples yet, this header carries a data size of zero; it reserves the 44 bytes that
// finish() overwrites later.
WavOutput::WavOutput(std::FILE* f, std::string path, int rate) : f_(f), path_(std::move(path)), rate_(rate) {
  write_header();
}

WavOutput::~WavOutput() { finish(); }

void WavOutput::write_header() {
  // samples_ counts left and right values separately, two bytes each: 1000 of them give 2000 data
  // bytes and a RIFF size of 2036.
  const std::uint32_t data = static_cast<std::uint32_t>(samples_ * 2);
  auto u32 = [this](std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    std::fwrite(b, 1, 4, f_);
  };
  auto u16 = [this](std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    std::fwrite(b, 1, 2, f_);
  };
  std::fseek(f_, 0, SEEK_SET);
  std::fwrite("RIFF", 1, 4, f_);
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f_);
  u32(16);
  u16(1);  // PCM
  u16(2);  // stereo
  u32(static_cast<std::uint32_t>(rate_));
  // Bytes per second: two channels of two bytes make a 4-byte frame, so a rate of 44100 gives
  // 176400.
  u32(static_cast<std::uint32_t>(rate_) * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f_);
  u32(data);
  // Returns to the end so that play() appends after the header instead of writing over it.
  std::fseek(f_, 0, SEEK_END);
}

void WavOutput::play(const std::vector<std::int16_t>& stereo) {
  if (!f_ || stereo.empty()) return;
  std::vector<std::uint8_t> bytes(stereo.size() * 2);  // little-endian whatever the host
  for (std::size_t i = 0; i < stereo.size(); ++i) {
    const auto v = static_cast<std::uint16_t>(stereo[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(v);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f_);
  samples_ += stereo.size();
}

// Clearing f_ makes a second call harmless, which matters because the destructor calls this again,
// and it also makes a later play() do nothing.
void WavOutput::finish() {
  if (!f_) return;
  write_header();
  std::fclose(f_);
  f_ = nullptr;
}

namespace {

// Probing the host's sound systems makes some of their libraries print
// their own complaints; the run says in one line of its own what came of it.
class QuietStderr {
 public:
  // Works on descriptor 2 itself, so output from C libraries is silenced too; the duplicate keeps
  // the real stderr for the destructor to put back.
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
  // A copy would restore and close the same saved descriptor a second time.
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(int rate, std::string& error) {
  // Lasts until open returns, so the caller can print the error text on the restored stderr.
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  // Passing 0 for the allowed changes makes SDL convert to the wanted format itself, so "have"
  // needs no look. The null callback in "want" selects queued playback.
  const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    // The message is copied before the subsystem is shut down, and the shutdown balances the
    // successful init above.
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(dev, rate));
}

// One second is rate * 4 bytes, so the queue limit is a fifth of a second: 35280 bytes at 44100.
// The silent lead is then 1764 frames, or 7056 bytes.
SdlAudioOutput::SdlAudioOutput(std::uint32_t device, int rate)
    : device_(device), max_queued_bytes_(static_cast<std::uint32_t>(rate) * 4 / 5) {
  // About 40 ms ahead of the machine: short, and enough to ride over a
  // late frame.
  std::vector<std::int16_t> lead(static_cast<std::size_t>(rate) / 25 * 2, 0);
  SDL_QueueAudio(device_, lead.data(), static_cast<std::uint32_t>(lead.size() * 2));
  // SDL opens a device paused; it starts only now, with the lead already queued.
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::play(const std::vector<std::int16_t>& stereo) {
  if (stereo.empty()) return;
  // After a stall the queue would hold old sound: drop it, keep up.
  if (SDL_GetQueuedAudioSize(device_) > max_queued_bytes_) SDL_ClearQueuedAudio(device_);
  // SDL copies the samples into its queue, so the caller may reuse its buffer at once, as
  // pump_audio does.
  SDL_QueueAudio(device_, stereo.data(), static_cast<std::uint32_t>(stereo.size() * 2));
}

}  // namespace vpc
