// What a recording of a run is asked to be, known to the host without the
// recorder's libraries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vpc {

struct RecordOptions {
  std::string path;  // empty: no recording
  int width = 1440;
  int height = 1080;
  // Subtitle streams, by their ISO 639-2 languages ("kor", "eng"): SubRip
  // in Matroska, mov_text in MP4, WebVTT in WebM; none is on by default.
  std::vector<std::string> subtitle_languages{};
};

// What the recorder's thread spent its time on, in seconds.
struct RecordStats {
  std::uint64_t frames = 0;  // pictures encoded (changes, not refreshes)
  double scaling = 0;
  double video_encoding = 0;
  double audio_encoding = 0;  // resampling included
  double writing = 0;
};

constexpr int kRecordSourceWidth = 320;
constexpr int kRecordSourceHeight = 200;
// Twice the default size each way: past it the encoders' own frames alone
// would take more memory than a recording should (at 8192x8192, 11 GB).
constexpr int kRecordMaxWidth = 2880;
constexpr int kRecordMaxHeight = 2160;
constexpr int kRecordSoundRate = 48000;  // the sound in every recording

constexpr bool record_size_fits(int w, int h) {
  return w >= kRecordSourceWidth && h >= kRecordSourceHeight && w <= kRecordMaxWidth && h <= kRecordMaxHeight &&
         w % 2 == 0 && h % 2 == 0;
}

}  // namespace vpc
