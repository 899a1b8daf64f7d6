// FFmpeg's MP4 muxer marks the first text track enabled when no track of
// its kind is the default, and players take "enabled" for "show it": the
// captions would be on unasked. This clears the flag of every text track
// of a finished file, in place.
#pragma once
#include <optional>
#include <string>

#include "host/util/problem.h"

namespace vpc {

// Nothing, or one line on why the file could not be mended.
Problem disable_mp4_text_tracks(const std::string& path);

}  // namespace vpc
