// --write-config and the file it writes: every value a lasting setting
// takes reads back to itself, and a value that one line of the file cannot
// hold is refused where it is given.
#include <fstream>
#include <map>
#include <set>

#include "host/session/config_file.h"
#include "host/session/options.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The options' own parse, as intro would run it on these words.
int parse(std::vector<std::string> words) {
  words.insert(words.begin(), "intro");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  return vpc::parse_port_options(static_cast<int>(argv.size()), argv.data(), {"intro", "QZ", "v", 1, ""}).status;
}

// The value the file holds for `name`, as its reader takes it.
std::optional<std::string> value_in(const fs::path& file, const std::string& name) {
  for (const vpc::ConfigEntry& e : vpc::parse_config_text(slurp(file)).entries) {
    if (e.setting && e.setting->name == name) return e.setting->value;
  }
  return std::nullopt;
}

// Every lasting setting, with values at the edges of what it takes and, for
// text, what the file's own syntax could eat: blanks at the ends, quotes,
// the comment and separator characters. Paths are absolute, as the
// options make them.
const std::map<std::string, std::vector<std::string>> kValues = {
    {"video", {"window", "headless"}},
    {"scale", {"1", "16"}},
    {"scaling", {"smooth", "integer"}},
    {"fullscreen", {"true", "false"}},
    {"pacing", {"display", "machine"}},
    {"screenshots", {"/tmp/shots", "/tmp/a b ", "/tmp/#x;y=z", "/tmp/\"q\""}},
    {"opl", {"nuked", "mame", "woody", "ken", "none"}},
    {"audio", {"sdl", "none"}},
    {"volume", {"0", "100"}},
    {"music-volume", {"0", "55"}},
    {"effects-volume", {"100", "1"}},
    {"audio-rate", {"8000", "49716", "192000"}},
    {"exact-keys", {"true", "false"}},
    {"chain", {"dosbox {program} -exit", " 'a b' \"c d\" ", "\"whole\"", "x=1 # not a comment"}},
    {"data", {"/srv/qz", "/q\"", "/both\" "}},
    {"caption-language", {"en", "\"", "de "}},
    {"caption-table", {"/t/de.tsv", "/;t.tsv"}},
    {"subtitles", {"true", "false"}},
    {"language", {"ko", "en"}},
};

TEST(WrittenSettings, EveryValueOfEveryLastingSettingReadsBackToItself) {
  ScopedWorkDir dir;
  // The table covers what --write-config writes, no more and no less.
  ASSERT_EQ(parse({"--write-config=all.conf"}), 0);
  std::set<std::string> written, tabled;
  for (const vpc::ConfigEntry& e : vpc::parse_config_text(slurp("all.conf")).entries) {
    ASSERT_TRUE(e.setting) << "line " << e.line << ": " << e.setting.why();
    written.insert(e.setting->name);
  }
  for (const auto& [name, values] : kValues) tabled.insert(name);
  EXPECT_EQ(written, tabled);

  for (const auto& [name, values] : kValues) {
    for (const std::string& value : values) {
      SCOPED_TRACE(name + "=[" + value + "]");
      fs::remove("a.conf");
      fs::remove("b.conf");
      ASSERT_EQ(parse({"--" + name + "=" + value, "--write-config=a.conf"}), 0);
      EXPECT_EQ(value_in("a.conf", name), value);
      // Read back and written again, the file is the same byte for byte:
      // each setting in force is the one written.
      ASSERT_EQ(parse({"--config=a.conf", "--write-config=b.conf"}), 0);
      EXPECT_EQ(slurp("b.conf"), slurp("a.conf"));
    }
  }
}

TEST(WrittenSettings, AValueOneLineCannotHoldIsRefusedWhereItIsGiven) {
  ScopedWorkDir dir;
  for (const char* name : {"chain", "data", "caption-language", "screenshots"}) {
    for (const char* bad : {"a\nb", "a\rb", "a\tb", "a\x1b[0mb", "a\x7f", "\x01"}) {
      SCOPED_TRACE(std::string(name) + "=" + bad);
      EXPECT_EQ(parse({"--" + std::string(name) + "=" + bad, "--write-config=a.conf"}), 2);
      EXPECT_FALSE(fs::exists("a.conf"));
      EXPECT_EQ(parse({"--" + std::string(name) + "=" + bad, "--video=headless", "QZ"}), 2);
    }
  }
  // In the file, the line says so (a line end cannot stand in a value there).
  dir.write("c.conf", "video=headless\nchain=dosbox\x01 {program}\n");
  EXPECT_EQ(parse({"--config=c.conf", "QZ"}), 2);
}

}  // namespace
