// The captions on the screen now, as a screen shows them: each line in the
// language asked for and as the program drew it.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vpc {

struct CaptionLine {
  std::string text;      // in the language asked for
  std::string original;  // the programs' own
};

// The lines on the screen now, first shown first; empty: no captions.
using CaptionSource = std::function<std::vector<CaptionLine>()>;

}  // namespace vpc
