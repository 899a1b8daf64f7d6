// A translation of the captions: the programs' lines, as the captions show
// them, each with its line in another language. Read from tab-separated
// text: "line<TAB>translation" a line; empty lines and lines beginning
// with '#' are skipped.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/util/problem.h"

namespace vpc {

// Blanks at the ends dropped, each run of blanks (and control bytes) one
// blank: how captions and table keys are compared.
std::string collapse_blanks(std::string_view text);

class CaptionTable {
 public:
  // The table, or where it is wrong ("LINE: why") when a line has no tab
  // or an empty side.
  static Result<CaptionTable> parse(std::string_view text);
  // The table, or why not when the file cannot be read (only a plain file
  // up to 1 MiB is) or parsed ("FILE:LINE: why").
  static Result<CaptionTable> load(const std::string& path);
  // The English table that comes with the programs.
  static const CaptionTable& english();
  // A table of lines given in pairs, (line, translation); a pair with an
  // empty side is left out.
  static CaptionTable of_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);

  // The line in the table's language; a line it lacks stays as it is.
  std::string translate(const std::string& line) const;
  std::size_t size() const { return lines_.size(); }

 private:
  std::unordered_map<std::string, std::string> lines_;
};

// The three-letter ISO 639-2 code of a language named by two or three
// letters ("en", "eng"); "und" for one it does not know.
std::string iso639_2(std::string_view language);

}  // namespace vpc
