#include "host/sinks/captions/captions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/sinks/captions/caption_file.h"
#include "host/util/paths.h"

namespace vpc {

std::unique_ptr<Captions> Captions::make(const CaptionOptions& options, std::string& error) {
  std::unique_ptr<Captions> c(new Captions(options));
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

std::vector<std::string> Captions::showing(std::size_t most) const {
  const auto& shown = track_.showing();
  std::vector<std::string> lines;
  for (std::size_t i = shown.size() > most ? shown.size() - most : 0; i < shown.size(); ++i) {
    lines.push_back(text(track_.captions()[shown[i]].text));
  }
  return lines;
}

std::optional<std::string> Captions::complete(Time end) {
  track_.complete(end);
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
