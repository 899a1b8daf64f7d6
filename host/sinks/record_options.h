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

// Whether one stream's subtitles may overlap in such a file: not in MP4,
// whose text samples follow one another (lines within one are rows).
inline bool record_subtitles_overlap(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext != ".mp4";
}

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
