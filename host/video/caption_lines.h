// The caption frame on the screen now, as a screen shows it: its lines in
// reading order, each in the language asked for and as the program drew it.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vpc {

struct CaptionLine {
  std::string text;      // in the language asked for
  std::string original;  // the Korean original's
};

struct CaptionView {
  std::vector<CaptionLine> lines;  // empty: nothing is captioned
  bool block = false;              // a still screen of text, to be shown whole
  bool operator==(const CaptionView&) const = default;
};
inline bool operator==(const CaptionLine& a, const CaptionLine& b) { return a.text == b.text && a.original == b.original; }

// What to caption now.
using CaptionSource = std::function<CaptionView()>;

}  // namespace vpc
