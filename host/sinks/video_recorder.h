// A run recorded to a video file through FFmpeg's libraries: the frames the
// machine showed, each stamped with its machine time and lasting until the
// next change (variable frame rate: still scenes cost nothing), and the
// mixed sound, sample for sample from machine time 0.
//
// The container comes from the file's extension, the codecs from the
// container:
//   .mkv   H.264 lossless RGB (libx264rgb, crf 0) and FLAC: both exact
//   .mp4   H.264 (libx264, crf 18, 4:2:0) and AAC
//   .webm  VP9 (libvpx, crf 20, 4:2:0) and Opus
// The sound is stored at 48000 Hz, resampled when the mixer runs at
// another rate.
// The picture is scaled to the recording's size and shown at 4:3 whatever
// that size is (the pixels' aspect ratio says so).
//
// The feeding thread only copies; the recorder's own two threads scale,
// and encode and write (with the codecs' threads). The file is created at
// the first frame or sound, in the folder the checks found there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/sinks/record_options.h"
#include "host/util/problem.h"
#include "pc/core/time.h"

namespace vpc {

class VideoRecorder {
 public:
  static constexpr int kSourceWidth = kRecordSourceWidth;
  static constexpr int kSourceHeight = kRecordSourceHeight;
  static constexpr int kMaxWidth = kRecordMaxWidth;
  static constexpr int kMaxHeight = kRecordMaxHeight;

  // Nothing when this FFmpeg can record to such a file at such a size;
  // otherwise one line saying why (an unknown extension, a size out of
  // range, an encoder missing). Whether the path can be written is the
  // host's to check.
  static Problem check(const RecordOptions& options);
  static constexpr bool size_fits(int w, int h) { return record_size_fits(w, h); }

  static constexpr int kSoundRate = kRecordSoundRate;

  explicit VideoRecorder(RecordOptions options);
  ~VideoRecorder();  // finishes the file if finish() was not called
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;


  // Each call that hands something over answers nothing, or why the
  // recording failed so far (on any of its threads; the work is done
  // behind the call, so a failure shows at a later one).
  //
  // A 320x200 picture of 0xFFRRGGBB pixels, on the screen from t on; the
  // same picture again changes nothing.
  Problem add_frame(const std::uint32_t* pixels, Time t);
  // Interleaved stereo at `rate` frames a second (the same every time),
  // continuing the sound before it. The first may start after machine
  // time 0 (`start`): silence is put before it.
  Problem add_sound(const std::int16_t* stereo, std::size_t frames, int rate, Time start);
  // A subtitle on stream `track` (an index into subtitle_languages) from
  // `start` until `end`. Each stream's subtitles come in the order of
  // their starts, each at most a few seconds after its end.
  Problem add_subtitle(int track, const std::string& text, Time start, Time end);
  // The run ended at `end`: the last picture lasts until then, the file is
  // completed. Nothing, or why the recording failed at any point; later
  // calls answer the same.
  Problem finish(Time end);
  RecordStats stats() const;  // once finished

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vpc
