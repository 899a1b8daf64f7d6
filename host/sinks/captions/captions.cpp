#include "host/sinks/captions/captions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/sinks/captions/caption_file.h"
#include "host/sinks/recording.h"
#include "host/util/paths.h"

namespace vpc {

Captions::Captions(CaptionOptions options, CaptionEdition edition, OutputFailure failed)
    : options_(std::move(options)), failed_(std::move(failed)), edition_(std::move(edition)) {}

void Captions::release() { finish(track_.last_refresh()); }

void Captions::finish(Time end) {
  if (auto problem = complete(end); problem && failed_) failed_(*problem);
}

void Captions::frame(const Vga& vga, Time t) {
  track_.refresh(vga, t);
  if (cues_) cues_->update(track_, t);
}

std::string Captions::second_language() const {
  if (language_ != edition_.language) return language_;
  return edition_.language == "kor" ? "eng" : "kor";
}

std::vector<std::string> Captions::recording_languages() const { return {edition_.language, second_language()}; }

// Lines shown together are one cue, a line a row, where the stream's cues
// cannot overlap.
void Captions::record_into(Recording* recording, bool overlapping) {
  recording_ = recording;
  const auto kind = overlapping ? CaptionCues::Kind::per_caption : CaptionCues::Kind::per_stretch;
  cues_ = std::make_unique<CaptionCues>(kind, [this](const std::vector<std::size_t>& shown, Time start, Time end) {
    const std::string second = second_language();
    std::string original, translated;
    for (std::size_t i : shown) {
      const std::string& text = track_.captions()[i].text;
      original += (original.empty() ? "" : "\n") + text;
      translated += (translated.empty() ? "" : "\n") + in_language(text, second);
    }
    recording_->add_subtitle(0, original, start, end);
    recording_->add_subtitle(1, translated, start, end);
  });
}

std::unique_ptr<Captions> Captions::make(const CaptionOptions& options, CaptionEdition edition, OutputFailure failed,
                                         std::string& error) {
  std::unique_ptr<Captions> c(new Captions(options, std::move(edition), std::move(failed)));
  if (!options.table.empty()) {
    c->own_table_ = CaptionTable::load(options.table, error);
    if (!c->own_table_) return nullptr;
  }
  c->language_ = options.language.empty() ? c->edition_.language : iso639_2(options.language);
  return c;
}

std::string Captions::in_language(const std::string& drawn, const std::string& language) const {
  if (language == edition_.language) return drawn;
  const std::string original = edition_.language == "kor" ? drawn : edition_.to_original.translate(drawn);
  return language == "kor" ? original : translation().translate(original);
}

std::string Captions::text(const std::string& drawn) const { return in_language(drawn, language_); }

std::vector<CaptionLine> Captions::showing() const {
  std::vector<CaptionLine> lines;
  for (std::size_t i : track_.showing()) {
    const std::string& original = track_.captions()[i].text;
    lines.push_back({text(original), original});
  }
  return lines;
}

std::optional<std::string> Captions::complete(Time end) {
  if (completed_) return std::nullopt;
  completed_ = true;
  track_.complete(end);
  if (cues_) cues_->finish(track_, end);
  if (options_.file.empty()) return std::nullopt;
  const std::string body = caption_file_text(track_.captions(), *caption_format_of(options_.file),
                                             [this](const std::string& s) { return text(s); });
  const std::string& path = options_.file;
  if (auto problem = make_parent_folders(path)) return "cannot write " + path + ": " + *problem;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "cannot write " + path + ": " + std::strerror(errno);
  const bool written = std::fwrite(body.data(), 1, body.size(), f) == body.size();
  if (std::fclose(f) != 0 || !written) return "cannot write " + path;
  return std::nullopt;
}

}  // namespace vpc
