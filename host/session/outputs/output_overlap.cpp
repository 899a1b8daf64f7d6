/*
 * Turns each path into a Place, made of file identity, folder identity and name, and compares
 * places instead of spellings. Each output is held against the data files by name, then against
 * the files the run reads, then against the outputs before it. The first clash found is the one
 * reported. Nothing is written or created here; the disk is only looked at.
 */
#include "host/session/outputs/output_overlap.h"

#include <filesystem>
#include <optional>

#include "host/util/port_files.h"

namespace vpc {

namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
  // Only a to z change, whatever the locale, so the bytes of a UTF-8 name outside ASCII stay as
  // they are.
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// Where a path's bytes go: the file itself when it is there, else its
// folder and its name.
struct Place {
  std::optional<FileIdentity> file;
  std::optional<FileIdentity> folder;
  std::string name;
  bool device = false;  // neither a file nor a folder: never the same as another

  bool same_as(const Place& o) const {
    if (device || o.device) return false;
    if (file && o.file) return *file == *o.file;
    // Reached when at least one file is missing. If just one is there they differ; if neither is,
    // folder and name decide: "out.wav" and "./out.wav" are one place before either is made.
    return !file && !o.file && folder && o.folder && *folder == *o.folder && same_file_name(name, o.name);
  }
};

Place place_of(const std::string& path) {
  Place p;
  const fs::path fp = path_from_utf8(path);
  p.name = utf8_from_path(fp.filename());
  // A bare name such as "out.wav" has an empty parent path, which stands for the current folder.
  p.folder = file_identity(utf8_from_path(fp.parent_path().empty() ? fs::path(".") : fp.parent_path()));
  p.file = file_identity(path);
  p.device = p.file && !p.file->regular && !p.file->folder;
  return p;
}

// Runs of blanks count as one separator: " A  B " gives "A" and "B".
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  while (!s.empty()) {
    const std::size_t start = s.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    const std::size_t end = s.find(' ', start);
    out.emplace_back(s.substr(start, end - start));
    s = end == std::string_view::npos ? std::string_view() : s.substr(end);
  }
  return out;
}

}  // namespace

Problem overlap_problem(const std::vector<OutputPath>& outputs, const std::vector<RunInput>& inputs,
                        const std::string& data_folder, std::string_view data_files) {
  std::vector<Place> written;
  for (const OutputPath& out : outputs) written.push_back(place_of(out.path));
  const auto named = [&outputs](std::size_t i) {
    return std::string(outputs[i].option) + "=" + outputs[i].value_prefix + outputs[i].path;
  };

  // The data files as DOS finds them: the name in any case.
  const std::vector<std::string> names = words(data_files);
  const std::optional<FileIdentity> data = file_identity(data_folder);
  std::vector<RunInput> read = inputs;
  std::error_code ec;
  // The error_code forms do not throw: a folder that cannot be read ends the loop, and the check
  // by name below still holds. Files found here join the inputs under their real paths, so a link
  // to one from another folder is caught by its identity.
  for (fs::directory_iterator it(path_from_utf8(data_folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = utf8_from_path(it->path().filename());
    for (const std::string& n : names) {
      // Only the name on disk is raised to capitals, so the names in `data_files` must come in
      // capitals already.
      if (upper(name) == n) read.push_back({"the data file", utf8_from_path(it->path())});
    }
  }

  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const Place& w = written[i];
    if (!w.device && data && w.folder && *w.folder == *data) {
      for (const std::string& n : names) {
        if (upper(w.name) == n) return named(i) + " would write over the data file " + n + " in " + data_folder;
      }
    }
    for (const RunInput& in : read) {
      // An input that was not given has an empty path and is passed over.
      if (!in.path.empty() && w.same_as(place_of(in.path))) return named(i) + " would write over " + in.what + " " + in.path;
    }
    // Looking only at earlier outputs tests each pair once and keeps an output from clashing with
    // itself.
    for (std::size_t j = 0; j < i; ++j) {
      if (w.same_as(written[j])) return named(i) + " would write over " + named(j) + " (the same file)";
    }
  }
  return std::nullopt;
}

}  // namespace vpc
