// DOS names, find-first and program start in overlay mode.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "host/session/output_host.h"
#include "host/util/system_host.h"
#include "pc/dos/dos.h"
#include "tests/support.h"

namespace {

// The lookup answers with the spelling on disk, directory parts included, and takes the DOS
// backslash as the separator. A name that matches nothing gives nullopt.
TEST(DosNames, FoundWithoutRegardToCaseAndOnlyRegularFilesForFindFirst) {
  ScopedWorkDir dir;
  dir.write("qz.fnt", "x");
  dir.write(".hidden", "x");
  std::filesystem::create_directory(dir.path() / "Sub");
  dir.write("Sub/Demo.Img", "x");
  EXPECT_EQ(vpc::dos_resolve("QZ.FNT"), std::optional<std::string>("qz.fnt"));
  EXPECT_EQ(vpc::dos_resolve("SUB\\DEMO.IMG"), std::optional<std::string>("Sub/Demo.Img"));
  EXPECT_EQ(vpc::dos_resolve("QZ.PAL"), std::nullopt);
  EXPECT_TRUE(vpc::dos_find_first("Qz.Fnt"));
  EXPECT_FALSE(vpc::dos_find_first("SUB"));      // a directory
  EXPECT_FALSE(vpc::dos_find_first(".HIDDEN"));  // hidden
  EXPECT_FALSE(vpc::dos_find_first("NONE"));
}

TEST(DosFiles, TextModeStopsAtCtrlZAndReadsNeverPassTheEnd) {
  ScopedWorkDir dir;
  // The literal is split so that the hex escape ends at 1A and does not take in the digits after
  // it. The length of 9 keeps seven bytes of text, the Ctrl-Z and one "9" behind it.
  dir.write("QZ.CFG", std::string("1\r\n80\r\n\x1A" "99", 9));
  vpc::DosFile f;
  ASSERT_TRUE(f.open("qz.cfg"));
  EXPECT_EQ(f.read_text(), "1\n80\n");
  ASSERT_TRUE(f.seek(0));
  char buf[32] = {};
  // The untranslated read asks for 32 bytes and gets all 9, carriage returns, Ctrl-Z and the byte
  // after it included.
  EXPECT_EQ(f.read(buf, sizeof buf), 9u);
  EXPECT_EQ(f.length(), 9);
  EXPECT_FALSE(f.open("MISSING"));
  EXPECT_EQ(f.read(buf, 1), 0u);
}

// Runs dos_exec_overlay in a child; returns what the started program
// wrote, or "returned" when the start failed.
std::string exec_in_child(const std::string& program) {
  // A start that succeeds replaces the calling process, so it happens in a fork. The pipe put in
  // place of descriptor 1 outlives the exec and carries the new program's output.
  int pipefd[2];
  if (::pipe(pipefd) != 0) return "pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    ::close(pipefd[0]);
    vpc::Machine machine;
    vpc::OutputHost host;
    vpc::ProgramRun run(machine, &host);
    vpc::dos_exec_overlay(program, {program, "QZ"});
    // Reached only when the start came back. The flush is needed because _exit() does not write
    // out stdio's buffers.
    std::fputs("returned", stdout);
    std::fflush(stdout);
    ::_exit(0);
  }
  ::close(pipefd[1]);
  std::string out;
  char buf[256];
  // End of file comes once no write end is open, which is why the parent closes its own first.
  // Reading before waitpid() keeps a child with much output from blocking on a full pipe.
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  ::waitpid(pid, nullptr, 0);
  return out;
}

TEST(DosExec, StartsTheProgramWithArgumentZeroAndTheLaunchArguments) {
  ScopedWorkDir dir;
  dir.write("qz.gam", "#!/bin/sh\necho \"$0|$1|$#\"\n");
  ::chmod((dir.path() / "qz.gam").c_str(), 0755);
  dir.write("QZ.DEM", "#!/bin/sh\necho never\n");  // not executable
  const std::string out = exec_in_child("QZ.GAM");
  // For a script, $0 is the path that was executed, hence the spelling on disk, and a directory
  // may stand before it. $# leaves out argument zero, so it is 1.
  EXPECT_NE(out.find("qz.gam|QZ|1"), std::string::npos) << out;
  EXPECT_EQ(exec_in_child("QZ.DEM"), "returned");
  EXPECT_EQ(exec_in_child("NOSUCH.EXE"), "returned");
}

// The host does the replacing: it is handed the found file and the
// arguments, only when the program is there, after it released the
// devices; a start that fails is the run's failure.
TEST(DosExec, TheHostReplacesTheProgram) {
  ScopedWorkDir dir;
  dir.write("qz.gam", "not run");
  struct Recorder : vpc::SystemHost {
    std::vector<std::string> seen;
    int releases = 0;
    void release() override { ++releases; }
    void say(const std::string&) override {}
    std::string replace_program(const std::string& path, const std::vector<std::string>& args) override {
      // The path goes first and the arguments after it, so one comparison checks both.
      seen = {path};
      seen.insert(seen.end(), args.begin(), args.end());
      return "refused";
    }
  } host;
  vpc::Machine machine;
  vpc::ProgramRun run(machine, &host);
  vpc::dos_exec_overlay("QZ.DEM", {"QZ.DEM", "QZ"});
  EXPECT_TRUE(host.seen.empty());
  EXPECT_FALSE(machine.failed());
  vpc::dos_exec_overlay("QZ.GAM", {"QZ.GAM", "QZ"});
  // The path has the spelling on disk, while argument zero stays as the caller wrote it.
  EXPECT_EQ(host.seen, (std::vector<std::string>{"qz.gam", "QZ.GAM", "QZ"}));
  EXPECT_EQ(host.releases, 1);
  EXPECT_TRUE(machine.failed());
}

}  // namespace
