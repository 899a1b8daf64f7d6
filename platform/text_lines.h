// The text lines a program's renderers draw, reported up to the host (the
// host's captions read them); the machine itself makes nothing of them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vpc {

// One pixel a line changed, in its buffer's coordinates.
struct InkPixel {
  std::int16_t x;
  std::int16_t y;
  std::uint8_t colour;
};

struct TextLine {
  std::string bytes;  // one-byte ASCII and two-byte Johab codes, as drawn
  int page = -1;      // the slot of `pages` drawn into; -1: another buffer
  const std::uint8_t* target = nullptr;  // rows of 320 bytes
  int x = 0;
  int y = 0;
  std::vector<InkPixel> ink;  // what the line changed in rows 0-199
};

using TextLineSink = std::function<void(const TextLine&)>;

// Where lines go; empty: nowhere, and the renderers do no extra work.
void set_text_line_sink(TextLineSink sink);
bool text_lines_wanted();

// Around one renderer call: notes the rows the line may touch before it is
// drawn and reports what changed when the call ends. Does nothing when no
// sink listens.
class TextLineReport {
 public:
  TextLineReport(const std::uint8_t* target, int page, int x, int y, const char* bytes);
  ~TextLineReport();
  TextLineReport(const TextLineReport&) = delete;
  TextLineReport& operator=(const TextLineReport&) = delete;

 private:
  bool active_ = false;
  TextLine line_;
  int first_row_ = 0;
  std::vector<std::uint8_t> before_;
};

}  // namespace vpc
