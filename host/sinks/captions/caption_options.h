// What the user asks of the captions.
#pragma once
#include <optional>
#include <string>

#include "host/util/problem.h"

namespace vpc {

struct CaptionOptions {
  std::string file;      // --captions: a .vtt or .srt file; empty: none
  std::string language;  // --caption-language: the translation's; empty: the programs' own (Korean)
  std::string table;     // --caption-table: the translation; empty: the English one that comes along
  bool subtitles = false;  // --subtitles: the captions shown over the window's picture
  // Whether captions are made at all (a recording then carries them).
  bool on() const { return !file.empty() || !language.empty() || subtitles; }
};

// One line when the options do not go together; nothing when they do.
Problem caption_option_problem(const CaptionOptions& options);

}  // namespace vpc
