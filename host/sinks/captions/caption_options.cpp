#include "host/sinks/captions/caption_options.h"

#include <CLI/CLI.hpp>

#include "host/sinks/captions/caption_file.h"
#include "host/sinks/captions/caption_table.h"

namespace vpc {

void add_caption_options(CLI::App& app, CaptionOptions& o) {
  app.add_option("--captions", o.file,
                 "write the texts the programs show, with their screen times, to FILE.vtt (WebVTT) or FILE.srt "
                 "(SubRip)")
      ->type_name("FILE");
  app.add_option("--caption-language", o.language,
                 "captions in LANG (en: the English that comes along; another with --caption-table); "
                 "default: the programs' Korean")
      ->type_name("LANG");
  app.add_option("--caption-table", o.table,
                 "with --caption-language: the translation, lines of KOREAN<TAB>TRANSLATION")
      ->type_name("FILE");
  app.add_flag("--subtitles", o.subtitles, "window: show the captions over the bottom of the picture (key: F9)");
}

std::optional<std::string> caption_option_problem(const CaptionOptions& o) {
  if (!o.file.empty() && !caption_format_of(o.file)) return "--captions: the file must end in .vtt or .srt";
  if (!o.table.empty() && o.language.empty()) return "--caption-table needs --caption-language";
  if (!o.language.empty() && o.table.empty() && iso639_2(o.language) != "eng" && iso639_2(o.language) != "kor") {
    return "--caption-language=" + o.language + " needs --caption-table (only English comes along)";
  }
  return std::nullopt;
}

}  // namespace vpc
