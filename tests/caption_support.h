// What the caption tests share: the programs' texts as captions, and the
// cues of a subtitle file read back.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/sinks/captions/caption_table.h"
#include "host/sinks/captions/johab_unicode.h"

namespace caption_support {

// A line of the programs' own texts as its caption reads.
inline std::string caption_of(const char* johab) { return vpc::collapse_blanks(vpc::johab_to_utf8(johab)); }

// The captions of a table of slots: its non-blank lines, in order.
template <typename Table>
std::vector<std::string> non_blank(const Table& table) {
  std::vector<std::string> out;
  for (const auto& slot : table) {
    if (std::string s = caption_of(slot.data()); !s.empty()) out.push_back(s);
  }
  return out;
}

inline bool has_hangul(const std::string& utf8) {
  for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b == 0xEA || b == 0xEB || b == 0xEC || b == 0xED) return true;  // U+A000-U+DFFF: the syllables
    if (b == 0xE3 && static_cast<unsigned char>(utf8[i + 1]) == 0x84) return true;  // compatibility jamo
  }
  return false;
}

struct Cue {
  std::int64_t start_ms = 0, end_ms = 0;
  std::string text;  // its lines, joined by new lines
};

inline std::int64_t parse_stamp(const std::string& s) {  // 00:01:02.345 or 00:01:02,345
  int h = 0, m = 0, sec = 0, ms = 0;
  char sep = 0;
  std::sscanf(s.c_str(), "%d:%d:%d%c%d", &h, &m, &sec, &sep, &ms);
  return ((h * 60 + m) * 60 + sec) * 1000LL + ms;
}

// The cues of a WebVTT or SubRip file, in file order.
inline std::vector<Cue> read_cues(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<Cue> cues;
  std::string line;
  while (std::getline(in, line)) {
    const auto arrow = line.find(" --> ");
    if (arrow == std::string::npos) continue;
    Cue c;
    c.start_ms = parse_stamp(line.substr(0, arrow));
    c.end_ms = parse_stamp(line.substr(arrow + 5));
    for (std::string text; std::getline(in, text) && !text.empty();) c.text += (c.text.empty() ? "" : "\n") + text;
    cues.push_back(c);
  }
  return cues;
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Every line the cues show, once, in the order they first show it.
inline std::vector<std::string> lines_in_order(const std::vector<Cue>& cues) {
  std::vector<std::string> out;
  for (const Cue& c : cues) {
    for (const std::string& line : split_lines(c.text)) {
      if (std::find(out.begin(), out.end(), line) == out.end()) out.push_back(line);
    }
  }
  return out;
}

// A folder of its own for each test's files, emptied before and removed
// after.
class FolderTest : public ::testing::Test {
 protected:
  static std::string own_name() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "qz-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid());
    std::replace(name.begin(), name.end(), '/', '-');  // parameterised names
    return name;
  }
  std::filesystem::path dir = std::filesystem::temp_directory_path() / own_name();
  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string at(const std::string& name) const { return (dir / name).string(); }
};

}  // namespace caption_support
