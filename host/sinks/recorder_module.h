// The video recorder lives in a module of its own, libqz_recorder.so beside
// the program, with FFmpeg's libraries behind it: a run that records
// nothing never loads them. The module is opened when a recording is
// asked for.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/sinks/record_options.h"
#include "host/util/problem.h"
#include "pc/core/time.h"

namespace vpc {

// One recording, as the module makes it (see video_recorder.h).
class RecorderApi {
 public:
  virtual ~RecorderApi() = default;
  virtual Problem add_frame(const std::uint32_t* pixels, Time t) = 0;
  virtual Problem add_sound(const std::int16_t* stereo, std::size_t frames, int rate, Time start) = 0;
  virtual Problem add_subtitle(int track, const std::string& text, Time start, Time end) = 0;
  virtual Problem finish(Time end) = 0;
};

// What the module offers: the check of a recording's options (nothing when
// it can be made) and a recording of them.
struct RecorderModule {
  Problem (*check)(const RecordOptions& options);
  RecorderApi* (*open)(const RecordOptions& options);
};

// The module, opened at the first call, or why it cannot be.
Result<const RecorderModule*> recorder_module();

}  // namespace vpc

// The module's one entry point.
extern "C" const vpc::RecorderModule* qz_recorder_module();
