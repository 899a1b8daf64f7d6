// Captions as a subtitle file: WebVTT (.vtt) or SubRip (.srt), one cue per
// line, the times those of the refreshes that first showed it and first
// no longer did, to the millisecond.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/sinks/captions/caption_track.h"

namespace vpc {

enum class CaptionFormat { webvtt, subrip };

// By the file's extension; nothing for another.
std::optional<CaptionFormat> caption_format_of(const std::string& path);

// Each caption's text goes through `text` (a translation) on its way.
std::string caption_file_text(const std::vector<Caption>& captions, CaptionFormat format,
                              const std::function<std::string(const std::string&)>& text = {});

}  // namespace vpc
