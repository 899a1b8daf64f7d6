// Reads a recording (or a PNG frame) back through libavformat for the tests:
// every picture with its time, sampled at the centres of the 320x200 pixels
// it was scaled from, and the sound as 16-bit stereo.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Shot {
  std::int64_t time_us = 0;
  std::vector<std::uint8_t> rgb;  // 320x200x3
};

struct SubtitleCue {
  std::int64_t start_ms = 0, end_ms = 0;
  std::string text;
};

struct SubtitleStream {
  std::string codec, language;
  bool shown_by_default = false;
  std::vector<SubtitleCue> cues;
};

struct Media {
  bool ok = false;
  std::string error;
  std::string video_codec, audio_codec;
  double duration = 0;             // the container's, seconds
  std::vector<Shot> shots;
  int audio_rate = 0;
  std::vector<std::int16_t> audio;  // interleaved stereo
  std::vector<SubtitleStream> subtitles;  // in stream order, each cue's text as decoded
};

Media read_media(const std::string& path);

// Peak signal-to-noise ratio of b against a, in dB (equal: 99).
double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
