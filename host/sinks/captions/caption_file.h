// Captions as a subtitle file: WebVTT (.vtt) or SubRip (.srt), one cue per
// caption frame (its lines as the cue's lines, in reading order), the
// times those of the refreshes, to the millisecond. The file is written a
// cue at a time as each ends, so a run that is cut off leaves every cue
// that had ended.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/util/problem.h"
#include "pc/core/time.h"

namespace vpc {

enum class CaptionFormat { webvtt, subrip };

// By the file's extension; nothing for another.
std::optional<CaptionFormat> caption_format_of(const std::string& path);

// What the file starts with, and one cue (`number` from 1).
std::string caption_file_header(CaptionFormat format);
std::string caption_cue(CaptionFormat format, std::size_t number, Time start, Time end,
                        const std::vector<std::string>& lines);

class CaptionFile {
 public:
  CaptionFile(std::string path, CaptionFormat format) : path_(std::move(path)), format_(format) {}
  ~CaptionFile();
  CaptionFile(const CaptionFile&) = delete;
  CaptionFile& operator=(const CaptionFile&) = delete;

  // Appends a cue and puts it on the disk (the file is made at the first).
  // Nothing, or one line on why it could not be written; after a write
  // that failed, nothing more is written and each call answers that one.
  Problem add(Time start, Time end, const std::vector<std::string>& lines);
  // The last of it (a file with no cue is made here); nothing, or why not.
  Problem close();

 private:
  Problem write(const std::string& bytes);

  std::string path_;
  CaptionFormat format_;
  std::FILE* file_ = nullptr;
  std::size_t cues_ = 0;
  std::uintmax_t whole_ = 0;  // bytes of whole cues on the disk
  Problem failure_;  // the first write that failed
  bool closed_ = false;
};

}  // namespace vpc
