// A sound device made when the first sound comes, so that a run that plays
// nothing does not so much as load the device module or ask the sound
// server.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "host/audio/audio_output.h"
#include "host/util/problem.h"

namespace vpc {

// `make` gives the device, or why there is none; then the run plays
// silently and `notice` is told why.
using SoundDeviceMaker = std::function<Result<std::unique_ptr<SoundDevice>>()>;
std::unique_ptr<SoundDevice> sound_device_at_first_sound(int rate, SoundDeviceMaker make,
                                                         std::function<void(const std::string&)> notice);

}  // namespace vpc
