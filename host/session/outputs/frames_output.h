// --frames: the displayed frames as PNG files in a folder (host/sinks/png_frames).
#pragma once
#include <string>

namespace vpc {

struct FramesChoice {
  std::string folder;  // empty: none
  int every = 0;       // 0: each frame that differs from the one before
};

}  // namespace vpc
