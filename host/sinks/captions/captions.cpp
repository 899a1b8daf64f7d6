/*
 * Turns each screen refresh into caption changes and hands the finished cues to a subtitle file, a
 * recording, or both. A refresh goes through the track, whose change callback updates the frames;
 * the cue maker then reads the frames and calls back with a cue's start and end. Lines are kept as
 * drawn and translated only on the way out, with Korean as the pivot between languages.
 */
#include "host/sinks/captions/captions.h"

#include <utility>

#include "host/sinks/recording.h"

namespace vpc {

Captions::Captions(const CaptionOptions& options, CaptionEdition edition, OutputFailure failed)
    : failed_(std::move(failed)), edition_(std::move(edition)) {
  if (!options.file.empty()) file_ = std::make_unique<CaptionFile>(options.file, *caption_format_of(options.file));
  // The callback holds this object's address, which stays put: make() builds it on the heap and
  // the track member cannot be copied.
  track_.changed = [this](Time t) { frames_.update(track_, t); };
}

// Ends the captions at the last refresh; a later finish() returns at once, so this end time
// stands.
void Captions::release() { finish(track_.last_refresh()); }

void Captions::finish(Time end) {
  if (completed_) return;
  completed_ = true;
  track_.complete(end);
  frames_.complete(end);
  // Must come before the close, since cues ended here may still be written to the file through
  // cue().
  cues_.finish(frames_, end);
  if (file_) said(file_->close());
}

// The file that failed is told once and written no more.
void Captions::said(Problem problem) {
  if (!problem) return;
  // Dropped before the report, so the later tests of file_ skip it.
  file_.reset();
  if (failed_) failed_(*problem);
}

void Captions::frame(const Vga& vga, Time t) {
  // Refresh first: the cues must see the frames as this refresh left them.
  track_.refresh(vga, t);
  cues_.update(frames_, t);
}

std::string Captions::second_language() const {
  if (language_ != edition_.language) return language_;
  // Reached when captions are in the drawn language: "kor" drawn gives "eng", "eng" drawn gives
  // "kor".
  return edition_.language == "kor" ? "eng" : "kor";
}

std::vector<std::string> Captions::recording_languages() const { return {edition_.language, second_language()}; }

// One cue of a frame for every output that shows them: the file in the
// captions' language, a recording's streams in the one drawn and the
// second.
void Captions::cue(const CaptionFrame& frame, Time start, Time end) {
  std::vector<std::string> drawn, second, asked;
  const std::string second_lang = recording_ ? second_language() : std::string();
  for (std::size_t i : frame.lines) {
    const std::string& line = track_.captions()[i].text;
    drawn.push_back(line);
    if (recording_) second.push_back(in_language(line, second_lang));
    if (file_) asked.push_back(text(line));
  }
  if (file_) said(file_->add(start, end, asked));
  if (recording_) {
    auto joined = [](const std::vector<std::string>& lines) {
      std::string out;
      for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
      return out;
    };
    // Stream numbers follow the order of recording_languages().
    recording_->add_subtitle(0, joined(drawn), start, end);
    recording_->add_subtitle(1, joined(second), start, end);
  }
}

Result<std::unique_ptr<Captions>> Captions::make(const CaptionOptions& options, CaptionEdition edition,
                                                 OutputFailure failed) {
  std::unique_ptr<Captions> c(new Captions(options, std::move(edition), std::move(failed)));
  if (!options.table.empty()) {
    auto table = CaptionTable::load(options.table);
    if (!table) return Failure{table.why()};
    // Swapped in rather than moved: MinGW's GCC 12 takes the destruction of
    // a moved-from map for a free of memory it never allocated.
    c->own_table_.emplace();
    std::swap(*c->own_table_, *table);
  }
  c->language_ = options.language.empty() ? c->edition_.language : iso639_2(options.language);
  return c;
}

std::string Captions::in_language(const std::string& drawn, const std::string& language) const {
  if (language == edition_.language) return drawn;
  // An "eng" edition asked for a third language takes two lookups, to Korean and then onward;
  // asked for "kor" it stops after this one.
  const std::string original = edition_.language == "kor" ? drawn : edition_.to_original.translate(drawn);
  return language == "kor" ? original : translation().translate(original);
}

std::string Captions::text(const std::string& drawn) const { return in_language(drawn, language_); }

CaptionView Captions::now() const {
  CaptionView view;
  if (const CaptionFrame* f = frames_.current()) {
    view.block = f->block;
    for (std::size_t i : f->lines) {
      const std::string& drawn = track_.captions()[i].text;
      view.lines.push_back({text(drawn), in_language(drawn, "kor")});
    }
  }
  return view;
}

}  // namespace vpc
