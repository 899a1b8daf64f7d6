// What the Windows host does its own way: the program a start finds, the
// paths it takes as absolute, outputs in binary mode, the user's folders,
// the sleep of the real clock and the refusals of a program start.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/session/options.h"
#include "host/session/outputs/output_overlap.h"
#include "host/util/paths.h"
#include "host/util/port_files.h"
#include "host/util/port_folders.h"
#include "host/util/port_quit.h"
#include "host/util/process.h"
#include "host/util/port_clock.h"
#include "host/util/system_host.h"
#include "pc/dos/dos.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "tests/support.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string file_name(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// A host that records the start it is asked for and refuses it.
struct StartRecorder : vpc::SystemHost {
  std::string started;
  void say(const std::string&) override {}
  std::string replace_program(const std::string& path, const std::vector<std::string>&) override {
    started = path;
    return "refused";
  }
};

std::string started_for(const std::string& program) {
  StartRecorder host;
  vpc::Machine machine;
  vpc::ProgramRun run(machine, &host);
  vpc::dos_exec_overlay(program, {program, "QZ"});
  return lower(file_name(host.started));
}

// A Windows program or batch file beside the DOS one goes first: .exe,
// then .bat, then .cmd, then the file itself.
TEST(WindowsProgramStart, AWindowsProgramBesideTheDosOneGoesFirst) {
  struct Case {
    std::vector<std::string> files;
    std::string started;
  };
  const Case cases[] = {
      {{"QZ.GAM"}, "qz.gam"},
      {{"QZ.GAM", "QZ.GAM.bat"}, "qz.gam.bat"},
      {{"QZ.GAM", "QZ.GAM.cmd", "QZ.GAM.bat"}, "qz.gam.bat"},
      {{"QZ.GAM", "qz.gam.EXE", "QZ.GAM.bat"}, "qz.gam.exe"},
      {{"QZ.GAM.cmd"}, "qz.gam.cmd"},
      {{"QZ.DEM.bat"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front() + " ... " + c.started);
    ScopedWorkDir dir;
    for (const std::string& f : c.files) dir.write(f, "program");
    EXPECT_EQ(started_for("QZ.GAM"), c.started);
  }
}

// PATH is split on ';', its folders have drive letters and backslashes.
TEST(WindowsProgramStart, PathIsSplitOnSemicolons) {
  ScopedWorkDir dir;
  std::filesystem::create_directory(dir.path() / "bin");
  dir.write("bin/QZ.GAM.bat", "@exit /b 3");
  const std::string folder = (dir.path() / "bin").string();
  ASSERT_EQ(folder[1], ':') << folder;
  const std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
  _putenv_s("PATH", ("C:\\no\\such\\folder;;" + folder + ";D:\\elsewhere").c_str());
  const std::string started = started_for("QZ.GAM");
  _putenv_s("PATH", old.c_str());
  EXPECT_EQ(started, "qz.gam.bat");
}

// A DOS name with a drive is looked up from that drive's root, without
// regard to case below it.
TEST(WindowsPaths, ADosNameWithADriveResolves) {
  ScopedWorkDir dir;
  dir.write("qz.fnt", "font");
  std::string name = (dir.path() / "QZ.FNT").string();
  std::replace(name.begin(), name.end(), '/', '\\');
  const auto found = vpc::dos_resolve(name);
  ASSERT_TRUE(found.has_value()) << name;
  std::ifstream in(*found, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "font");
}

TEST(WindowsPaths, AbsoluteMeansADriveAndASlashOrAShare) {
  const std::pair<const char*, bool> cases[] = {
      {"C:\\games", true}, {"c:/games", true}, {"\\\\server\\share", true}, {"//server/share", true},
      {"C:games", false},  {"games", false},   {"\\games", false},          {"", false},
  };
  for (const auto& [path, absolute] : cases) EXPECT_EQ(vpc::is_absolute_path(path), absolute) << path;
}

// Paths are UTF-8 in and out, whatever the code page.
TEST(WindowsPaths, AUtf8PathKeepsItsBytes) {
  ScopedWorkDir dir;
  const std::string name = "\xeb\x8d\xb0\xec\x9d\xb4\xed\x84\xb0 \xc3\xbc";  // "데이터 ü"
  const std::string absolute = vpc::absolute_path(name + "/frames");
  EXPECT_EQ(absolute.substr(absolute.size() - name.size() - 7), name + "\\frames");
  EXPECT_FALSE(vpc::output_folder_problem(absolute).has_value());
  ASSERT_FALSE(vpc::make_parent_folders(absolute + "\\x.png").has_value());
  const std::filesystem::path wide = dir.path() / std::filesystem::path(L"\ub370\uc774\ud130 \u00fc");
  EXPECT_TRUE(std::filesystem::is_directory(wide));
  // A folder made level by level ("프레임\b" in it): those names and no
  // others, the ones made said in UTF-8 (they are removed by those names).
  const std::string frames = absolute + "\\\xed\x94\x84\xeb\xa0\x88\xec\x9e\x84";
  std::vector<std::string> made;
  ASSERT_FALSE(vpc::make_folder(frames + "\\b", made).has_value());
  EXPECT_TRUE(std::filesystem::is_directory(wide / "frames" / std::filesystem::path(L"\ud504\ub808\uc784") / "b"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_EQ(made, (std::vector<std::string>{frames, frames + "\\b"}));
  vpc::remove_made_folders(made);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(wide / "frames"), {}), 0);
}

// Outputs are the same bytes as on Linux: no CR before LF.
TEST(WindowsFiles, OutputsAreWrittenInBinaryMode) {
  ScopedWorkDir dir;
  const auto f = vpc::open_output_file((dir.path() / "out.txt").string());
  ASSERT_TRUE(f) << f.why();
  std::fputs("a\nb\n", *f);
  std::fclose(*f);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "out.txt"), 4u);
  const auto none = vpc::open_output_file((dir.path() / "no" / "such" / "x").string());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.why(), std::strerror(ENOENT));
  EXPECT_STREQ(vpc::null_device(), "NUL");
}

// Two outputs not made yet are one file when their names differ only in
// case, non-ASCII letters too: the second would write over the first.
TEST(WindowsFiles, TwoNewOutputsDifferingInCaseAreOneFile) {
  ScopedWorkDir dir;
  const std::string here = vpc::utf8_from_path(dir.path());
  const auto overlap = [&here](const std::string& a, const std::string& b) {
    return vpc::overlap_problem({{"--captions", here + "\\" + a, false}, {"--hash-log", here + "\\" + b, false}}, {},
                                here, "");
  };
  struct Case {
    std::string a, b;
    bool same;
  };
  for (const Case& c : {Case{"x.vtt", "X.VTT", true}, Case{"\u00e4.log", "\u00c4.LOG", true},
                        Case{"x.vtt", "x.vtt", true}, Case{"x.vtt", "y.vtt", false}, Case{"x.vtt", "x.vtt.part", false}}) {
    const vpc::Problem p = overlap(c.a, c.b);
    EXPECT_EQ(p.has_value(), c.same) << c.a << " and " << c.b;
    if (p) {
      EXPECT_NE(p->find("(the same file)"), std::string::npos) << *p;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.vtt"));
}

// The configuration in %APPDATA%\tolvane, screenshots in Pictures\tolvane.
TEST(WindowsFolders, TheUsersFoldersAreWindowsOwn) {
  const std::string config = vpc::user_config_folder();
  const std::string appdata = std::getenv("APPDATA") ? std::getenv("APPDATA") : "";
  ASSERT_FALSE(appdata.empty());
  EXPECT_EQ(config, appdata + "\\tolvane");
  EXPECT_EQ(vpc::default_config_path(), appdata + "\\tolvane\\tolvane.conf");
  const std::string shots = vpc::user_screenshot_folder();
  EXPECT_TRUE(vpc::is_absolute_path(shots)) << shots;
  EXPECT_EQ(file_name(shots), "tolvane") << shots;
}

// The real clock's sleep never ends before its time (MinGW's
// clock_nanosleep with an absolute time ended at once).
TEST(WindowsClock, ASleepNeverEndsEarly) {
  for (int i = 0; i < 20; ++i) {
    const vpc::Time until = vpc::host_now() + 3 * vpc::kMillisecond;
    vpc::host_sleep_until(until);
    EXPECT_GE(vpc::host_now(), until);
  }
}

// What a batch file's command line would act on is refused, not started;
// a program that is not there is Windows' reason.
TEST(WindowsProgramStart, UnsafeBatchArgumentsAndMissingProgramsAreRefused) {
  ScopedWorkDir dir;
  dir.write("QZ.GAM.bat", "@exit /b 0");
  const std::string bat = (dir.path() / "QZ.GAM.bat").string();
  for (const char* arg : {"a&b", "50%", "x|y", "\"q\"", "(", "^"}) {
    const std::string why = vpc::replace_process(bat, {"QZ.GAM", arg});
    EXPECT_NE(why.find("cannot take the argument"), std::string::npos) << arg << ": " << why;
  }
  EXPECT_FALSE(vpc::replace_process((dir.path() / "nothing.exe").string(), {"nothing"}).empty());
}

// Ctrl-C at the console asks the run to end, as SIGINT does on Linux;
// once the run is over it no longer reaches the machine.
TEST(WindowsQuit, CtrlCAtTheConsoleAsksTheRunToEnd) {
  if (!GetConsoleWindow() && !AllocConsole()) GTEST_SKIP() << "no console to send Ctrl-C in";
  vpc::Machine machine;
  vpc::catch_quit_requests();
  vpc::send_quit_requests_to(machine);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  for (int i = 0; i < 200 && !machine.quit_requested(); ++i) Sleep(10);  // the handler runs on a thread of its own
  EXPECT_TRUE(machine.quit_requested());
  vpc::release_quit_requests();
}

}  // namespace
