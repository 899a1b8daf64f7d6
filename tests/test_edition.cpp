// The English edition: the programs' texts drawn in English in the Korean
// original's places, the captions each edition gives, and the English of
// the captions' table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flow/ending/ending_text.h"
#include "flow/intro/prologue_text.h"
#include "host/sinks/captions/caption_table.h"
#include "host/sinks/captions/captions.h"
#include "host/sinks/captions/johab_unicode.h"
#include "tests/caption_support.h"
#include "tests/media_reader.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;
using namespace caption_support;

// Every Korean line of both programs, and every English edition line.
std::vector<std::string> korean_lines() {
  std::vector<std::string> all = non_blank(kPrologue);
  for (const auto& part : {non_blank(kCrawl), non_blank(kClosing)}) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::string> edition_lines() {
  std::vector<std::string> all = non_blank(kPrologueEnglish);
  for (const auto& part : {non_blank(kCrawlEnglish), non_blank(kClosingEnglish)}) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

TEST(EnglishTexts, EveryCaptionedKoreanLineHasItsTranslation) {
  for (const std::string& line : korean_lines()) {
    if (!has_hangul(line)) continue;  // the banner and the headings are English already
    const std::string english = vpc::CaptionTable::english().translate(line);
    EXPECT_NE(english, line) << "no translation of " << line;
    EXPECT_FALSE(has_hangul(english)) << english;
  }
}

// The people in the credits by their names as the credits print them, given
// name first, in the edition and the captions alike; never the other way.
TEST(EnglishTexts, NameThePeopleAsTheCreditsDo) {
  std::string edition, captions;
  for (const std::string& line : edition_lines()) edition += line + "\n";
  for (const std::string& line : korean_lines()) captions += vpc::CaptionTable::english().translate(line) + "\n";
  std::vector<std::string> names;
  for (const std::string& line : credit_lines()) {
    const std::size_t colon = line.find(" : ");
    if (colon != std::string::npos) names.push_back(line.substr(colon + 3));
  }
  ASSERT_FALSE(names.empty());
  // The staff list: each role ends with one of those names.
  for (std::size_t i = 0; i < kCrawl.size(); ++i) {
    const std::string korean = caption_of(kCrawl[i].data());
    if (korean.find(" : ") == std::string::npos) continue;
    for (const std::string& english : {caption_of(kCrawlEnglish[i].data()), vpc::CaptionTable::english().translate(korean)}) {
      bool named = false;
      for (const std::string& name : names) {
        named = named || (english.size() > name.size() && english.compare(english.size() - name.size(), name.size(), name) == 0);
      }
      EXPECT_TRUE(named) << english;
    }
  }
  names.push_back("Han Byeol");  // the pilot of the story, in one spelling
  for (const std::string& name : names) {
    EXPECT_NE(edition.find(name), std::string::npos) << name;
    EXPECT_NE(captions.find(name), std::string::npos) << name;
    const std::string turned = name.substr(name.find(' ') + 1) + " " + name.substr(0, name.find(' '));
    EXPECT_EQ(edition.find(turned), std::string::npos) << turned;
    EXPECT_EQ(captions.find(turned), std::string::npos) << turned;
  }
}

// The captions' language against the edition drawn: a line in the
// language asked for, and a recording's streams named by what they hold.
TEST(EditionCaptions, EachLanguageFromEitherEdition) {
  const fs::path table = fs::temp_directory_path() / ("qz-edition-fr-" + std::to_string(::getpid()) + ".tsv");
  std::ofstream(table) << "긴 싸움이 끝났다.\tLa longue bataille est finie.\n";
  const vpc::CaptionTable english_to_korean =
      vpc::CaptionTable::of_pairs({{"The long fight is over.", "긴 싸움이 끝났다."}});
  struct Case {
    const char* edition;
    const char* asked;
    bool own_table;
    const char* shows;
    std::vector<std::string> streams;
  };
  const Case cases[] = {
      {"kor", "", false, "긴 싸움이 끝났다.", {"kor", "eng"}},
      {"kor", "en", false, "The long fight is over.", {"kor", "eng"}},
      {"kor", "fr", true, "La longue bataille est finie.", {"kor", "fra"}},
      {"eng", "", false, "The long fight is over.", {"eng", "kor"}},
      {"eng", "en", false, "The long fight is over.", {"eng", "kor"}},
      {"eng", "ko", false, "긴 싸움이 끝났다.", {"eng", "kor"}},
      {"eng", "fr", true, "La longue bataille est finie.", {"eng", "fra"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + " drawn, " + c.asked + " asked");
    vpc::CaptionOptions options;
    options.language = c.asked;
    if (c.own_table) options.table = table.string();
    vpc::CaptionEdition edition{c.edition, std::string(c.edition) == "eng" ? english_to_korean : vpc::CaptionTable{}};
    const auto made = vpc::Captions::make(options, edition, {});
    ASSERT_TRUE(made) << made.why();
    const auto& captions = *made;
    const char* drawn = std::string(c.edition) == "eng" ? "The long fight is over." : "긴 싸움이 끝났다.";
    EXPECT_EQ(captions->text(drawn), c.shows);
    EXPECT_EQ(captions->recording_languages(), c.streams);
  }
  fs::remove(table);
}

class EditionRun : public FolderTest {
 protected:
  ShellResult run(const std::string& program, const std::string& args) const {
    return run_shell(program + " --video=headless --data=" QZ_DEMO_DATA " " + args + " QZ");
  }
};

// The edition is a lasting setting; its captions are its own lines, and
// the Korean original's when asked for, shown while the same places are.
TEST_F(EditionRun, TheIntroCaptionsTheEnglishPrologueOrOnRequestTheKoreanLinesItStandsFor) {
  const ShellResult w = run_shell(std::string(QZ_INTRO_BIN) + " --language=en --write-config=" + at("en.conf"));
  ASSERT_EQ(w.status, 0) << w.err;
  const std::string config = "--config=" + at("en.conf") + " --time-limit=70";
  ASSERT_EQ(run(QZ_INTRO_BIN, config + " --captions=" + at("en.vtt")).status, 0);
  ASSERT_EQ(run(QZ_INTRO_BIN, config + " --caption-language=ko --captions=" + at("ko.vtt")).status, 0);
  const auto en = read_cues(dir / "en.vtt"), ko = read_cues(dir / "ko.vtt");
  EXPECT_EQ(lines_in_order(en), non_blank(kPrologueEnglish));
  EXPECT_EQ(lines_in_order(ko), non_blank(kPrologue));
  ASSERT_EQ(en.size(), ko.size());
  for (std::size_t i = 0; i < en.size(); ++i) {
    EXPECT_EQ(en[i].start_ms, ko[i].start_ms) << i;
    EXPECT_EQ(en[i].end_ms, ko[i].end_ms) << i;
  }

  const ShellResult bad = run(QZ_INTRO_BIN, "--language=fr");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--language"), std::string::npos) << bad.err;
}

// Every line once, in reading order: a crawl line is not taken for a sliver
// of another (plain letters share the shapes of their rows).
TEST_F(EditionRun, TheEndingCaptionsEachEnglishLineOnceInOrder) {
  ASSERT_EQ(run(QZ_ENDING_BIN, "--language=en --time-limit=110 --keys='100 tap esc' --captions=" + at("en.vtt")).status,
            0);
  std::vector<std::string> expected = non_blank(kCrawlEnglish);
  for (const std::string& s : non_blank(kClosingEnglish)) expected.push_back(s);
  EXPECT_EQ(lines_in_order(read_cues(dir / "en.vtt")), expected);
}

TEST_F(EditionRun, TheClosingPictureStandsInEnglish) {
  ASSERT_EQ(run(QZ_ENDING_BIN, "--language=en --time-limit=35 --keys='10 tap esc' --captions=" + at("en.vtt")).status,
            0);
  const auto cues = read_cues(dir / "en.vtt");
  ASSERT_FALSE(cues.empty());
  EXPECT_EQ(split_lines(cues.back().text), non_blank(kClosingEnglish));  // one block
}

// A recording's subtitle streams say which language each holds: the
// English edition's own lines first, the Korean original's beside them.
TEST_F(EditionRun, ARecordingLabelsTheEditionsLinesAndTheOriginals) {
  ASSERT_EQ(run(QZ_INTRO_BIN, "--language=en --time-limit=6 --record-size=320x200 --captions=" + at("en.vtt") +
                                  " --record=" + at("run.mkv"))
                .status,
            0);
  const Media media = read_media(at("run.mkv"));
  ASSERT_TRUE(media.ok) << media.error;
  ASSERT_EQ(media.subtitles.size(), 2u);
  EXPECT_EQ(media.subtitles[0].language, "eng");
  EXPECT_EQ(media.subtitles[1].language, "kor");
  ASSERT_FALSE(media.subtitles[0].cues.empty());
  for (const SubtitleCue& c : media.subtitles[0].cues) EXPECT_FALSE(has_hangul(c.text)) << c.text;
  for (const SubtitleCue& c : media.subtitles[1].cues) EXPECT_TRUE(has_hangul(c.text)) << c.text;
}

}  // namespace
