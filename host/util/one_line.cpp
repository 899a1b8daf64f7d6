/*
 * Makes any byte string fit for a one-line message in a single pass. At each position the loop
 * finds how many bytes may stand: one for printable ASCII, utf8_length's answer from 0x80 up.
 * Those are copied whole; at 0 one byte is escaped and the scan resumes at the next. A backslash
 * in the input is copied as it is, so the result cannot be turned back for certain.
 */
#include "host/util/one_line.h"

#include <cstdio>

namespace vpc {

namespace {

// The length of the UTF-8 sequence at text[i] that is printable text, or 0
// (a control character, an overlong form, a surrogate, past U+10FFFF, cut).
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  const std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = byte(i + 1);
  // C2 80 to C2 9F are the C1 control characters; the other bounds depend on the lead too, as ED
  // A0 80 would be the surrogate U+D800.
  if ((lead == 0xC2 && second < 0xA0) || (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return n;
}

}  // namespace

std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c >= 0x80 ? utf8_length(text, i) : (c >= 0x20 && c != 0x7F) ? 1 : 0;
    if (n > 0) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
    // Only one byte is passed, so a sequence cut after E2 82 shows as \xE2\x82.
    ++i;
  }
  return out;
}

}  // namespace vpc
