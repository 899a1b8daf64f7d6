/*
 * Checks the caption options against each other and answers with the first conflict it finds.
 * Without a table, only languages that reduce to eng or kor pass: "en" and "ENG" do, "de" does
 * not.
 */
#include "host/sinks/captions/caption_options.h"

#include "host/sinks/captions/caption_file.h"
#include "host/sinks/captions/caption_table.h"

namespace vpc {

Problem caption_option_problem(const CaptionOptions& o) {
  if (!o.file.empty() && !caption_format_of(o.file)) return "--captions: the file must end in .vtt or .srt";
  if (!o.table.empty() && o.language.empty()) return "--caption-table needs --caption-language";
  if (!o.language.empty() && o.table.empty() && iso639_2(o.language) != "eng" && iso639_2(o.language) != "kor") {
    return "--caption-language=" + o.language + " needs --caption-table (only English comes along)";
  }
  return std::nullopt;
}

}  // namespace vpc
