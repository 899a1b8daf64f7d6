/*
 * Turns a list of captions into the text of a WebVTT or SubRip file, with the format chosen from
 * the path's ending. Each caption becomes a numbered cue whose times and text are written by the
 * rules of that format.
 */
#include "host/sinks/captions/caption_file.h"

#include <cinttypes>
#include <cstdio>

namespace vpc {

namespace {

bool ends_with(const std::string& s, const char* tail) {
  const std::string t(tail);
  if (s.size() < t.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = s[s.size() - t.size() + i];
    // Only the path's letters are lowered, so ".VTT" matches, but the tail itself must be given in
    // lower case.
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != t[i]) return false;
  }
  return true;
}

std::string stamp(Time t, char separator) {
  // Fractions of a millisecond are dropped: 3723004 ms becomes 01:02:03 and 004. Hours do not wrap
  // and take a third digit from 100 on.
  const std::int64_t ms = t / kMillisecond;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 "%c%03" PRId64, ms / 3600000,
                ms / 60000 % 60, ms / 1000 % 60, separator, ms % 1000);
  return buf;
}

// A cue's text must not end it early: WebVTT takes "-->" and a blank line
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
    // Runs after the escaping above, so the new "&" is not escaped again. The replacement contains
    // no "-->", so the loop ends.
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

std::string caption_file_text(const std::vector<Caption>& captions, CaptionFormat format,
                              const std::function<std::string(const std::string&)>& text) {
  const char separator = format == CaptionFormat::webvtt ? '.' : ',';
  std::string out = format == CaptionFormat::webvtt ? "WEBVTT\n\n" : "";
  std::size_t number = 0;
  for (const Caption& c : captions) {
    // A caption still open when the file is written has no end, so its last time is used instead.
    const Time end = c.end == kNever ? c.last : c.end;
    out += std::to_string(++number) + "\n" + stamp(c.start, separator) + " --> " + stamp(end, separator) + "\n" +
           cue_safe(text ? text(c.text) : c.text, format) + "\n\n";
  }
  return out;
}

}  // namespace vpc
