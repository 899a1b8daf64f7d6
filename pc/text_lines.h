// What the program's text renderers draw, reported to the board (which
// hands it to its host): the string, where it went and what it changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"

namespace vpc {

// Around one renderer call: notes the rows the line may touch before it is
// drawn and reports what changed when the call ends. Does nothing while
// the current machine's host does not want text lines.
class TextLineReport {
 public:
  // `target`: rows of 320 bytes; `page`: its slot in the program's pages,
  // -1 for another buffer.
  TextLineReport(const std::uint8_t* target, int page, int x, int y, const char* bytes);
  ~TextLineReport();
  TextLineReport(const TextLineReport&) = delete;
  TextLineReport& operator=(const TextLineReport&) = delete;

 private:
  bool active_ = false;
  const std::uint8_t* target_ = nullptr;
  const char* bytes_ = nullptr;
  int page_ = -1, x_ = 0, y_ = 0;
  int first_row_ = 0;
  std::vector<std::uint8_t> before_;
};

}  // namespace vpc
