/*
 * Builds a lookup from caption lines to their translations, out of a text, a file, the built-in
 * English table or a list of pairs. Keys go in with their blanks collapsed and lookups collapse
 * theirs the same way, so differences in spacing do not matter. Loading a file and the built-in
 * table both go through the one parser, which stops at the first bad line. Language names are
 * reduced to three-letter codes at the end.
 */
#include "host/sinks/captions/caption_table.h"

#include <cstdint>

#include "host/util/bounded_read.h"

namespace vpc {

extern const unsigned char kEnglishCaptionTable[];  // assets/captions/en.tsv, built in
extern const std::size_t kEnglishCaptionTable_size;

std::string collapse_blanks(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char ch : text) {
    // Compared as unsigned: where char is signed, the bytes of UTF-8 text from 80h up would be
    // negative and count as blanks.
    if (static_cast<unsigned char>(ch) <= ' ') {
      blank = true;
      continue;
    }
    // A blank is written only once another character follows it, and not before the first, so "  A
    // \t B " becomes "A B".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += ch;
  }
  return out;
}

namespace {

// Whether `s` is well-formed UTF-8: no stray or missing continuation
// byte, no overlong form, no surrogate, nothing past U+10FFFF.
bool utf8_text(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80                ? 1
                          : b >= 0xC2 && b <= 0xDF ? 2
                          : b >= 0xE0 && b <= 0xEF ? 3
                          : b >= 0xF0 && b <= 0xF4 ? 4
                                                   : 0;  // a continuation byte, or C0, C1, F5 to FF
    if (n == 0 || i + n > s.size()) return false;
    // The mask keeps the lead byte's payload: 1Fh, 0Fh or 07h for two, three or four bytes. E2 82
    // AC gives 2, then 82h, then 20ACh.
    std::uint32_t code = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = code << 6 | (c & 0x3F);
    }
    // Two-byte overlong forms need no test here, since leads C0 and C1 were refused above.
    if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += n;
  }
  return true;
}

}  // namespace

Result<CaptionTable> CaptionTable::parse(std::string_view text) {
  CaptionTable table;
  std::size_t number = 0;
  text = without_byte_order_mark(text);
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Counted before comments and empty lines are skipped, so the number in a message is the
    // line's place in the text.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    // The first tab divides the line; further tabs belong to the translation and collapse to
    // blanks there.
    const std::string from = collapse_blanks(line.substr(0, tab));
    const std::string to = tab == std::string_view::npos ? std::string() : collapse_blanks(line.substr(tab + 1));
    if (from.empty() || to.empty()) {
      return Failure{std::to_string(number) + ": not LINE<TAB>TRANSLATION (" +
                     (tab == std::string_view::npos ? "no tab"
                      : from.empty()                ? "nothing before the tab"
                                                    : "nothing after the tab") +
                     ")"};
    }
    // It is drawn over the picture and written into the captions' files.
    if (!utf8_text(to)) return Failure{std::to_string(number) + ": the translation is not UTF-8 text"};
    // When a line occurs twice, the later translation wins.
    table.lines_[from] = to;
  }
  return table;
}

Result<CaptionTable> CaptionTable::load(const std::string& path) {
  const auto text = read_bounded_file(path);
  if (!text) return Failure{"cannot read the caption table " + path + ": " + text.why()};
  auto table = parse(*text);
  // parse() begins its message with the line number, so the colon alone completes "FILE:LINE:
  // why".
  if (!table) return Failure{path + ":" + table.why()};
  return table;
}

const CaptionTable& CaptionTable::english() {
  static const CaptionTable table = [] {
    const std::string_view text(reinterpret_cast<const char*>(kEnglishCaptionTable), kEnglishCaptionTable_size);
    auto parsed = parse(text);
    // If the built-in text did not parse, the table would be empty and translate() would give each
    // line back unchanged.
    return parsed ? std::move(*parsed) : CaptionTable{};
  }();
  return table;
}

CaptionTable CaptionTable::of_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  CaptionTable table;
  for (const auto& [line, translation] : pairs) {
    std::string from = collapse_blanks(line), to = collapse_blanks(translation);
    if (!from.empty() && !to.empty()) table.lines_[std::move(from)] = std::move(to);
  }
  return table;
}

std::string CaptionTable::translate(const std::string& line) const {
  const auto it = lines_.find(collapse_blanks(line));
  // A line without an entry comes back as it was passed in, its blanks not collapsed.
  return it == lines_.end() ? line : it->second;
}

std::string iso639_2(std::string_view language) {
  struct Name {
    const char* two;
    const char* three;
  };
  static constexpr Name kNames[] = {{"ko", "kor"}, {"en", "eng"}, {"de", "deu"}, {"fr", "fra"}, {"es", "spa"},
                                    {"it", "ita"}, {"ja", "jpn"}, {"zh", "zho"}, {"pt", "por"}, {"ru", "rus"},
                                    {"nl", "nld"}, {"sv", "swe"}, {"pl", "pol"}, {"fi", "fin"}, {"da", "dan"},
                                    {"no", "nor"}, {"tr", "tur"}, {"uk", "ukr"}, {"cs", "ces"}, {"hu", "hun"}};
  std::string lower;
  for (char c : language) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const Name& n : kNames) {
    if (lower == n.two || lower == n.three) return n.three;
  }
  // Three letters that are not in the list pass as they are: "LAT" gives "lat", while "xx" and an
  // empty name give "und".
  const bool letters = lower.size() == 3 && lower.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
  return letters ? lower : "und";
}

}  // namespace vpc
