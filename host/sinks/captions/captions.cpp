#include "host/sinks/captions/captions.h"

#include "host/sinks/recording.h"

namespace vpc {

Captions::Captions(CaptionOptions options, OutputFailure failed)
    : options_(std::move(options)), failed_(std::move(failed)) {
  if (!options_.file.empty()) file_ = std::make_unique<CaptionFile>(options_.file, *caption_format_of(options_.file));
  track_.changed = [this](Time t) { frames_.update(track_, t); };
}

void Captions::release() { finish(track_.last_refresh()); }

void Captions::finish(Time end) {
  if (completed_) return;
  completed_ = true;
  track_.complete(end);
  frames_.complete(end);
  cues_.finish(frames_, end);
  if (file_) said(file_->close());
}

void Captions::said(std::optional<std::string> problem) {
  if (!problem || problem_) return;
  problem_ = std::move(problem);
  if (failed_) failed_(*problem_);
}

void Captions::frame(const Vga& vga, Time t) {
  track_.refresh(vga, t);
  cues_.update(frames_, t);
}

std::vector<std::string> Captions::recording_languages() const {
  return {"kor", translation_ ? language_ : std::string("eng")};
}

// One cue of a frame for every output that shows them: the file in the
// language asked for, a recording's streams in the programs' own and the
// translation.
void Captions::cue(const CaptionFrame& frame, Time start, Time end) {
  std::vector<std::string> original, translated, asked;
  for (std::size_t i : frame.lines) {
    const std::string& line = track_.captions()[i].text;
    original.push_back(line);
    if (recording_) translated.push_back(recording_table().translate(line));
    if (file_) asked.push_back(text(line));
  }
  if (file_) said(file_->add(start, end, asked));
  if (recording_) {
    auto joined = [](const std::vector<std::string>& lines) {
      std::string out;
      for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
      return out;
    };
    recording_->add_subtitle(0, joined(original), start, end);
    recording_->add_subtitle(1, joined(translated), start, end);
  }
}

std::unique_ptr<Captions> Captions::make(const CaptionOptions& options, OutputFailure failed, std::string& error) {
  std::unique_ptr<Captions> c(new Captions(options, std::move(failed)));
  if (!options.table.empty()) {
    c->own_table_ = CaptionTable::load(options.table, error);
    if (!c->own_table_) return nullptr;
    c->translation_ = &*c->own_table_;
  } else if (!options.language.empty() && iso639_2(options.language) == "eng") {
    c->translation_ = &CaptionTable::english();
  }
  if (c->translation_) c->language_ = iso639_2(options.language);
  return c;
}

std::string Captions::text(const std::string& original) const {
  return translation_ ? translation_->translate(original) : original;
}

CaptionView Captions::now() const {
  CaptionView view;
  if (const CaptionFrame* f = frames_.current()) {
    view.block = f->block;
    for (std::size_t i : f->lines) {
      const std::string& original = track_.captions()[i].text;
      view.lines.push_back({text(original), original});
    }
  }
  return view;
}

}  // namespace vpc
