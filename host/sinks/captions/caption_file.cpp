/*
 * Formats caption cues as WebVTT or SubRip text and appends them to a file that is opened at the
 * first write. Each cue is built whole, then written and flushed, and the count of good bytes
 * moves on only after both succeed. The first failure is kept, stops further writing and is the
 * answer to later calls. Closing goes through the same write path, which is how a run without cues
 * still gets its file.
 */
#include "host/sinks/captions/caption_file.h"

#include <cinttypes>
#include <filesystem>

#include "host/util/file_io.h"
#include "host/util/port_files.h"

namespace vpc {

namespace {

bool ends_with(const std::string& s, const char* tail) {
  const std::string t(tail);
  if (s.size() < t.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = s[s.size() - t.size() + i];
    // Only the letters of `s` are lowered, so `tail` must be given in lower case: "A.VTT" matches
    // ".vtt".
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != t[i]) return false;
  }
  return true;
}

std::string stamp(Time t, char separator) {
  const std::int64_t ms = t / kMillisecond;
  char buf[32];
  // Hours are not wrapped at a day: 3723004 ms gives 01:02:03, the separator, then 004.
  std::snprintf(buf, sizeof buf, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 "%c%03" PRId64, ms / 3600000,
                ms / 60000 % 60, ms / 1000 % 60, separator, ms % 1000);
  return buf;
}

// A line must not end its cue early: WebVTT takes "-->" and a blank line
// as its own, SubRip a blank line.
std::string cue_safe(const std::string& text, CaptionFormat format) {
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == '\r') c = ' ';
    if (format == CaptionFormat::webvtt && c == '<') {
      out += "&lt;";
    } else if (format == CaptionFormat::webvtt && c == '&') {
      out += "&amp;";
    } else {
      out += c;
    }
  }
  if (format == CaptionFormat::webvtt) {
    // Runs after the loop above, so the ampersand it puts in is not escaped a second time. The
    // replacement holds no arrow, so the search comes to an end.
    for (std::size_t at; (at = out.find("-->")) != std::string::npos;) out.replace(at, 3, "--&gt;");
  }
  return out;
}

}  // namespace

std::optional<CaptionFormat> caption_format_of(const std::string& path) {
  if (ends_with(path, ".vtt")) return CaptionFormat::webvtt;
  if (ends_with(path, ".srt")) return CaptionFormat::subrip;
  return std::nullopt;
}

std::string caption_file_header(CaptionFormat format) { return format == CaptionFormat::webvtt ? "WEBVTT\n\n" : ""; }

std::string caption_cue(CaptionFormat format, std::size_t number, Time start, Time end,
                        const std::vector<std::string>& lines) {
  const char separator = format == CaptionFormat::webvtt ? '.' : ',';
  std::string out = std::to_string(number) + "\n" + stamp(start, separator) + " --> " + stamp(end, separator) + "\n";
  for (const std::string& line : lines) out += cue_safe(line, format) + "\n";
  return out + "\n";
}

CaptionFile::~CaptionFile() {
  if (file_) std::fclose(file_);
}

// A write that fails (a full disk) leaves the file cut back to its last
// whole cue.
Problem CaptionFile::write(const std::string& bytes) {
  if (failure_ || closed_) return failure_;
  const auto fail = [this](const std::string& why) -> Problem {
    failure_ = "cannot write " + path_ + ": " + why;
    // Closed before the cut, so that no buffered bytes can land behind it. When the open itself
    // failed, file_ is still null and nothing is cut.
    if (file_) {
      std::fclose(file_);
      file_ = nullptr;
      std::error_code ignored;
      std::filesystem::resize_file(path_from_utf8(path_), whole_, ignored);
    }
    return failure_;
  };
  std::string out = bytes;
  if (!file_) {
    const auto file = open_output_file(path_);
    if (!file) return fail(file.why());
    file_ = *file;
    // Reached once at most, as a failure or a close stops later calls above; the header therefore
    // counts in whole_ together with the first cue.
    out = caption_file_header(format_) + out;
  }
  Problem problem = write_bytes(file_, out.data(), out.size());
  if (!problem) problem = flush_file(file_);
  if (problem) return fail(*problem);
  whole_ += out.size();
  return std::nullopt;
}

Problem CaptionFile::add(Time start, Time end, const std::vector<std::string>& lines) {
  return write(caption_cue(format_, ++cues_, start, end, lines));
}

Problem CaptionFile::close() {
  Problem problem = write("");
  closed_ = true;
  if (file_) {  // open only while every write went well
    if (auto closed = close_file(file_)) problem = failure_ = "cannot write " + path_ + ": " + *closed;
    // Null again, so that neither the destructor nor a second close() closes the handle twice.
    file_ = nullptr;
  }
  return problem;
}

}  // namespace vpc
