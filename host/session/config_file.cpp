/*
 * Reads and writes the text of the settings. A bad line becomes a Failure in its own numbered
 * entry, and the lines after it are still read. A value that begins or ends with a space is
 * written in quotes, so that it survives the trimming when it is read.
 */
#include "host/session/config_file.h"

#include <sstream>

#include "host/util/bounded_read.h"
#include "host/util/file_io.h"
#include "host/util/port_files.h"

namespace vpc {

namespace {

std::string trimmed(const std::string& s) {
  // The \r is what std::getline leaves of a line that ends in CR LF.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::string unquoted(const std::string& v) {
  // Takes off one outer pair and knows no escapes: "a"b" gives a"b, and a lone quote stays.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

// What reads back to `v` itself.
std::string quoted_if_needed(const std::string& v) {
  // A value that begins with a quote gets a second pair, of which unquoted() takes off the outer
  // one. A quote at the end alone needs none.
  if (!v.empty() && (v.front() == '"' || v.front() == ' ' || v.back() == ' ' || v.front() == '\t' ||
                     v.back() == '\t')) {
    return '"' + v + '"';
  }
  return v;
}

}  // namespace

ConfigText parse_config_text(const std::string& text) {
  ConfigText out;
  std::istringstream in(std::string(without_byte_order_mark(text)));
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    const std::string s = trimmed(raw);
    if (s.empty() || s[0] == '#' || s[0] == ';') continue;
    // The first '=' divides the line, so a value may hold more of them.
    const auto eq = s.find('=');
    if (s[0] == '[') {
      out.entries.push_back({line, Failure{"the file has no sections (" + s + "); each line is NAME=VALUE"}});
    } else if (eq == std::string::npos || trimmed(s.substr(0, eq)).empty()) {
      out.entries.push_back({line, Failure{"not NAME=VALUE: " + s}});
    } else {
      out.entries.push_back({line, ConfigPair{trimmed(s.substr(0, eq)), unquoted(trimmed(s.substr(eq + 1)))}});
    }
  }
  return out;
}

Result<std::string> read_config_file(const std::string& path) {
  return read_bounded_file(path);
}

Problem write_config_file(const std::string& path, const std::vector<ConfigSetting>& settings) {
  std::string text =
      "# Settings of intro and ending, the Tolvane programs on their virtual PC.\n"
      "# Each line is an option as on the command line, without its \"--\";\n"
      "# the command line overrides what stands here. An empty value is the\n"
      "# default. Relative paths are taken from the folder a program starts in.\n";
  for (const ConfigSetting& s : settings) {
    text += "\n# " + s.description + "\n" + s.name + "=" + quoted_if_needed(s.value) + "\n";
  }
  const auto file = open_output_file(path);  // binary: the same bytes on every host
  if (!file) return file.why();
  const Problem written = write_bytes(*file, text.data(), text.size());
  // Closed even after a failed write; the write's problem is told first, and one that shows only
  // at closing still counts.
  const Problem closed = close_file(*file);
  return written ? written : closed;
}

}  // namespace vpc
