// The hand-over to the game or the demo: a DOS program is recognised and
// said, a chain command starts in its place with its words put in, and no
// file or folder name can become a second word or a command.
#include <sys/stat.h>

#include <fstream>

#include "host/session/chain_command.h"
#include "host/session/native_faces.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

const std::string kIntro = QZ_INTRO_BIN;
// Through the scenes (no pictures here) to the title, where Enter starts the game.
const std::string kToTheGame = " --video=headless --time-limit=60 "
                               "--keys='5 tap space; 9 tap space; 14 tap space; 20 tap enter' QZ";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An MZ header whose field at 3Ch points to `at`, then `tail` there.
std::string mz(std::uint32_t at, const std::string& tail) {
  std::string b(0x40, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  for (int i = 0; i < 4; ++i) b[0x3C + i] = static_cast<char>(at >> (8 * i));
  if (at < 0x1000) b.resize(std::max<std::size_t>(at, 0x40), '\0');
  return b + tail;
}
const std::string kPe("PE\0\0", 4);

TEST(HandOver, DosExecutablesAreTheMzOnesWithoutAWindowsHeader) {
  ScopedWorkDir dir;
  struct Row {
    std::string bytes;
    bool dos;
  };
  const Row rows[] = {
      {mz(0x40, kPe + std::string(20, '\0')), false},  // Windows
      {mz(0x80, kPe), false},
      {mz(0x40, std::string(64, '\0')), true},
      {mz(0x40, std::string("NE\0\0", 4)), true},
      {mz(0x7FFFFFF0, ""), true},  // points past the end
      {"MZ\x90\x00", true},        // a header too short for the field
      {"\x7F" "ELF\x02\x01\x01", false},
      {"#!/bin/sh\n", false},
      {"M", false},
      {"", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.bytes.substr(0, 8)));
    dir.write("P", r.bytes);
    EXPECT_EQ(vpc::is_dos_executable("P"), r.dos);
  }
  EXPECT_FALSE(vpc::is_dos_executable("none"));
}

TEST(HandOver, ChainCommandsSplitAsAShellWouldAndNameEachWordOnce) {
  struct Row {
    std::string command;
    std::vector<std::string> words;  // empty: refused
  };
  const Row rows[] = {
      {"dosbox {program}", {"dosbox", "{program}"}},
      {"  a\tb  ", {"a", "b"}},
      {"'a b' \"c d\" e\\ f", {"a b", "c d", "e f"}},
      {"\"say \\\"hi\\\" \\\\ \\n\"", {"say \"hi\" \\ \\n"}},
      {"'$HOME' `x` ;rm", {"$HOME", "`x`", ";rm"}},
      {"a'b'\"c\"", {"abc"}},
      {"''", {""}},
      {"'open", {}},
      {"\"open", {}},
      {"   ", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    const auto words = vpc::split_command(r.command);
    if (r.words.empty()) {
      ASSERT_FALSE(words);
      EXPECT_NE(words.why(), "");
    } else {
      ASSERT_TRUE(words) << words.why();
      EXPECT_EQ(*words, r.words);
    }
  }
  EXPECT_EQ(vpc::expand_command({"emu", "{program}", "-d", "{dir}", "{args}", "x{dir}"}, "/a b/QZ.GAM", "/a b;c",
                                {"QZ", "two words"}),
            (std::vector<std::string>{"emu", "/a b/QZ.GAM", "-d", "/a b;c", "QZ", "two words", "x{dir}"}));
  EXPECT_EQ(vpc::expand_command({"{args}"}, "p", "d", {}), std::vector<std::string>{});
}

class HandOverRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data);
    std::ofstream(data / "QZ.FNT", std::ios::binary) << std::string(15616, '\0');
    std::ofstream(data / "QZ.PAL", std::ios::binary) << std::string(768, '\x80');
    // A stand-in emulator: writes each argument it got on a line of its own.
    std::ofstream(emulator) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/got\"\n";
    ::chmod(emulator.c_str(), 0755);
  }
  ShellResult start(const std::string& args) {
    ShellResult r = run_shell("cd '" + data.string() + "' && " + kIntro + " " + args + kToTheGame);
    r.err = without_file_notes(r.err);  // only the required files are here
    return r;
  }
  ScopedWorkDir dir;
  fs::path data = dir.path() / "my data; rm -rf x";
  fs::path emulator = dir.path() / "emu lator.sh";
};

TEST_F(HandOverRun, ADosGameIsSaidInOneLineAndTheRunFails) {
  std::ofstream(data / "QZ.GAM", std::ios::binary) << mz(0x40, std::string(64, '\0'));
  const ShellResult r = start("");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "intro: QZ.GAM is a DOS program; set --chain to start it, for example in a DOS emulator\n");
}

TEST_F(HandOverRun, TheChainCommandStartsInPlaceOfTheGameWithItsWordsPutIn) {
  std::ofstream(data / "QZ.GAM", std::ios::binary) << mz(0x40, std::string(64, '\0'));
  const std::string command = "'" + emulator.string() + "' -c {program} --dir={dir} {dir} {args} 'two words'";
  const std::string expected = "-c\n" + (data / "QZ.GAM").string() + "\n--dir={dir}\n" + data.string() +
                               "\nQZ\ntwo words\n";
  // On the command line, and from the configuration file.
  const ShellResult r = start("--chain=\"" + command + "\"");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(slurp(dir.path() / "got"), expected);

  fs::remove(dir.path() / "got");
  const fs::path conf = dir.path() / "c.conf";
  std::ofstream(conf) << "chain=" << command << "\n";
  const ShellResult c = start("--config='" + conf.string() + "'");
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(slurp(dir.path() / "got"), expected);

  const ShellResult missing = start("--chain='no-such-emulator {program}'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot start no-such-emulator: No such file or directory"), std::string::npos)
      << missing.err;

  const ShellResult bad = start("--chain=\"'open\"");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("not closed"), std::string::npos) << bad.err;
}

}  // namespace
