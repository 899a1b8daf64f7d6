// Where the mixed sound is heard: the host's sound device (SDL's, on the
// real clock), opened when the first sound comes: a run that plays nothing
// opens no device. Files of the sound are sinks (host/sinks/).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vpc {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void play(const std::vector<std::int16_t>& stereo) = 0;
  virtual void finish() {}
  virtual std::string where() const = 0;
  virtual int rate() const = 0;  // frames a second
  // An output that opens, and learns its rate, only when the first sound
  // comes: open_for_sound() opens it then and gives the rate (0: no output).
  virtual bool opens_at_first_sound() const { return false; }
  virtual int open_for_sound() { return rate(); }
};

// The host's sound device, opened when the first sound comes; with what it
// took so far, to measure it.
class SoundDevice : public AudioOutput {
 public:
  bool opens_at_first_sound() const override { return true; }
  // Frames of what play() was given that the device has taken or passed
  // over so far.
  virtual std::uint64_t frames_played() const = 0;
  // Frames given and not taken yet.
  virtual std::uint64_t frames_queued() const = 0;
  // How often sound was passed over: not needed, or no room for it.
  virtual std::uint64_t drops() const = 0;
  // How often the device, once playing, found too little (or was given
  // silence for a queue about to run dry).
  virtual std::uint64_t underruns() const = 0;
};

}  // namespace vpc
