// The captions (host/sinks/captions): a file with --captions, a
// recording's subtitle streams, and in a window its subtitles. Their
// options are the captions group's, which the window and the page read
// too.
#include "host/session/outputs/output_kind.h"
#include "host/sinks/captions/captions.h"
#include "host/sinks/captions/johab_unicode.h"

namespace vpc {

namespace {

// What the captions need to know of the edition the program draws: its
// language, and its lines decoded beside the original's.
CaptionEdition caption_edition(const EditionOptions& e) {
  CaptionEdition edition;
  edition.language = iso639_2(e.language);
  std::vector<std::pair<std::string, std::string>> to_original;
  for (const EditionLine& line : e.lines) to_original.emplace_back(johab_to_utf8(line.drawn), johab_to_utf8(line.original));
  edition.to_original = CaptionTable::of_pairs(to_original);
  return edition;
}

class CaptionsOutput final : public OutputKind {
 public:
  std::vector<OutputPath> paths(const PortOptions& o) const override {
    if (o.captions.file.empty()) return {};
    return {{"--captions", o.captions.file, false}};
  }
  // Made when asked for, and where a window is, whose key shows them;
  // before the recording, which it feeds.
  std::optional<Refusal> make(RunOutputs& run) const override {
    PortOptions& o = run.options;
    if (!o.captions.on() && o.video.video != VideoChoice::window) return std::nullopt;
    auto captions = Captions::make(o.captions, caption_edition(o.edition), run.fails_the_run());
    if (!captions) return Refusal{captions.why()};
    const Captions* shown = captions->get();
    o.video.window.subtitles = o.captions.subtitles;
    o.video.window.captions = [shown] { return shown->now(); };
    run.add(std::move(*captions));
    return std::nullopt;
  }
};

}  // namespace

const OutputKind& captions_output() {
  static const CaptionsOutput kind;
  return kind;
}

}  // namespace vpc
