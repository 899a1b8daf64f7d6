#include <cstdlib>
#include <string>

#include "host/audio/first_sound_device.h"
#include "host/audio/sdl_audio_output.h"

#ifdef QZ_PULSE
#include "host/audio/pulse_output.h"
#endif

namespace vpc {

std::unique_ptr<SoundDevice> choose_system_sound_device(int rate, std::function<void()> on_stall,
                                                        std::function<void(const std::string&)> notice) {
#ifdef QZ_PULSE
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const std::string named = driver ? driver : "";
  if (named.empty() || named == "pulseaudio" || named == "pulse") {
    if (auto pulse = PulseOutput::connect(rate, on_stall, notice)) return pulse;
  }
#endif
  return std::make_unique<SdlAudioOutput>(rate, std::move(on_stall), std::move(notice));
}

// Chosen at the first sound, so that a run that plays nothing does not so
// much as ask the sound server.
std::unique_ptr<SoundDevice> system_sound_device(int rate, std::function<void()> on_stall,
                                                 std::function<void(const std::string&)> notice) {
  auto make = [rate, on_stall, notice]() -> Result<std::unique_ptr<SoundDevice>> {
    return choose_system_sound_device(rate, on_stall, notice);
  };
  return sound_device_at_first_sound(rate, make, notice);
}

}  // namespace vpc
