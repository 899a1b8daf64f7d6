// intro and ending end to end: the real programs, headless, on the
// virtual clock, with scripted keys.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

// status keeps -1 when the command could not be started or did not end by exiting, so a check for
// 0, 1 or 2 fails then.
struct ProcessResult {
  int status = -1;
  std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A closing newline adds no empty line: "a\nb\n" gives two lines, and an empty string gives none.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class ProgramTest : public ::testing::Test {
 protected:
  // These two are enough for both programs to start and draw; the other files stay absent, and
  // run() takes the notes about them out of standard error.
  void SetUp() override {
    dir.write("QZ.FNT", std::string(15616, '\0'));
    dir.write("QZ.PAL", std::string(768, '\x80'));
  }
  // The shell gets one command line, so quotes inside args, as in --keys='1 tap esc', are the
  // shell's. Standard output comes back through the pipe and standard error through a file, which
  // keeps the two apart.
  ProcessResult run(const std::string& program, const std::string& args) {
    const std::string err_file = (dir.path() / "stderr.txt").string();
    const std::string cmd = program + " --video=headless --time-limit=60 " + args + " 2>" + err_file;
    ProcessResult r;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
      // Called only after the pipe is read to its end, so no output is lost. It waits for the
      // command and gives a wait status, not the exit code, which WEXITSTATUS then takes out.
      const int st = ::pclose(p);
      r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    r.err = without_file_notes(slurp(err_file));  // only the required files are here
    return r;
  }
  std::vector<std::string> hash_log() { return lines(slurp(dir.path() / "hash.log")); }
  ScopedWorkDir dir;
};

const std::string kIntro = QZ_INTRO_BIN;
const std::string kEnding = QZ_ENDING_BIN;
// The text screens a run can end on, built from what they hold.
const std::string kBlankTextScreen = text_screen_hash();
const std::string kCreditsScreen = text_screen_hash(credit_lines());

// The hash is the last 16 characters of a log line, and each line must have at least that many:
// with fewer, l.size() - 16 wraps and substr throws. Anything but the blank text screen counts as
// graphics; an empty log has none.
bool shows_graphics(const std::vector<std::string>& log) {
  for (const std::string& l : log) {
    if (l.substr(l.size() - 16) != kBlankTextScreen) return true;
  }
  return false;
}

TEST_F(ProgramTest, SameKeysGiveTheSameFrames) {
  const ProcessResult a = run(kIntro, "--keys='1.5 tap space' --hash-log=a.log QZ");
  const ProcessResult b = run(kIntro, "--keys='1.5 tap space' --hash-log=b.log QZ");
  // Two runs that failed alike would also match, so both must exit with 0 and the log must have
  // more than 70 lines before equality means anything.
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  const std::string la = slurp(dir.path() / "a.log");
  EXPECT_GT(lines(la).size(), 70u);
  EXPECT_EQ(la, slurp(dir.path() / "b.log"));
}

TEST_F(ProgramTest, EscPrintsTheCreditsAfterTextMode) {
  const ProcessResult r = run(kIntro, "--keys='1 tap esc' --hash-log=hash.log QZ");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines(r.out), credit_lines());
  const auto log = hash_log();
  ASSERT_TRUE(shows_graphics(log));
  // The run ends on the text screen with the credits from its top line.
  EXPECT_EQ(log.back().substr(log.back().size() - 16), kCreditsScreen);
  EXPECT_LT(log.size(), 110u);  // ended soon after the key at 1 s
}

TEST_F(ProgramTest, WithoutTheLaunchArgumentsNothingHappens) {
  for (const std::string& args : {std::string(""), std::string("QZ extra")}) {
    SCOPED_TRACE(args);
    const ProcessResult r = run(kIntro, "--hash-log=hash.log " + args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(shows_graphics(hash_log()));
  }
}

TEST_F(ProgramTest, MissingFontIsSaidBeforeTheModeChange) {
  std::filesystem::remove(dir.path() / "QZ.FNT");
  for (const std::string& program : {kIntro, kEnding}) {
    const ProcessResult r = run(program, "--hash-log=hash.log QZ");
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(lines(r.err).size(), 2u) << r.err;  // the file, then where it was looked for
    EXPECT_NE(lines(r.err)[0].find("QZ.FNT"), std::string::npos) << r.err;
    EXPECT_NE(lines(r.err)[1].find("looked in "), std::string::npos) << r.err;
    EXPECT_FALSE(shows_graphics(hash_log()));
  }
}

TEST_F(ProgramTest, BadPortOptionsAreOneLine) {
  // An unknown option, a bad value and an unknown key name. QZ is given each time, so the launch
  // argument is not what stops the run; exit code 2 tells this from a missing font, which gives 1.
  for (const std::string& args : {std::string("--bogus QZ"), std::string("--clock=sometimes QZ"),
                                  std::string("--keys='1 tap nokey' QZ")}) {
    SCOPED_TRACE(args);
    const ProcessResult r = run(kIntro, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(ProgramTest, QuitRequestEndsThroughShutdown) {
  const ProcessResult r = run(kEnding, "--keys='0.5 quit' --hash-log=hash.log QZ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const auto log = hash_log();
  EXPECT_LT(log.size(), 50u);
  // ending's shutdown went back to text mode: a blank text screen.
  EXPECT_EQ(log.back().substr(log.back().size() - 16), kBlankTextScreen);
}

TEST_F(ProgramTest, EndingRunsToItsEndInTextMode) {
  const ProcessResult r = run(kEnding, "--hash-log=hash.log --frames=frames QZ");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto log = hash_log();
  // Has to come before the next check: an empty log shows no graphics, so the test stops here
  // before back() is called on it.
  ASSERT_TRUE(shows_graphics(log));
  EXPECT_EQ(log.back().substr(log.back().size() - 16), kBlankTextScreen);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "frames" / "frame-000000.png"));
}

}  // namespace

namespace {

// Optional files missing or not as the programs read them: the run goes on
// as ever, exit 0, and each file is named once on standard error.
TEST(OptionalFiles, AMissingOrBrokenOneIsSaidOncePerFile) {
  ScopedWorkDir dir;
  // Starts from the full demo data, so the messages compared below come only from the files
  // changed here.
  for (const auto& e : std::filesystem::directory_iterator(QZ_DEMO_DATA)) {
    std::filesystem::copy_file(e.path(), dir.path() / e.path().filename());
  }
  std::filesystem::remove(dir.path() / "OPEN1.PCX");
  std::string noise(3000, '\0');
  std::uint32_t x = 12345;
  // A fixed seed gives the same noise in each run. The product wraps at 32 bits, and the cast
  // keeps bits 16-23: the first x is 3554416254 (0xD3DC167E), so the first byte is 0xDC.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
  dir.write("DEMO.IMG", noise);
  dir.write("QZ.MUS", "");
  dir.write("QZ.CFG", "1 100 1");  // music asked for
  const std::string sprites = ": DEMO.IMG is not as this program reads it: sprites it does not hold are not drawn\n";
  const std::string songs = ": QZ.MUS is not as this program reads it: songs it does not hold stay silent\n";
  const ShellResult intro = run_shell(kIntro + " --video=headless --time-limit=60 QZ");
  EXPECT_EQ(intro.status, 0);
  // Compared whole, so the order and the absence of repeats count too. ending says nothing of
  // OPEN1.PCX, although it is missing there as well.
  EXPECT_EQ(intro.err, "intro" + sprites + "intro" + songs + "intro: OPEN1.PCX is missing: the opening picture stays black\n");
  const ShellResult ending = run_shell(kEnding + " --video=headless --time-limit=30 QZ");
  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(ending.err, "ending" + sprites + "ending" + songs);
}

}  // namespace
