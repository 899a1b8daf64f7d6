// What the user names is refused before the run, in one line that names
// both sides, and nothing is touched: an output over a file the run reads
// (the program's data files as DOS finds them, the key script, the
// configuration file, the caption table) or over another output, an
// output in a folder that is not there, and an input that is no plain
// file of a sensible size.
#include <unistd.h>

#include <fstream>
#include <map>

#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

const std::string kIntro = QZ_INTRO_BIN;
const std::string kEnding = QZ_ENDING_BIN;

// Every file under the work folder with its bytes: what a refused run
// must leave as it was.
std::map<std::string, std::string> snapshot(const fs::path& top) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().lexically_relative(top).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

TEST(OutputRefusals, OutputsOverInputsOrEachOtherAndInputsThatAreNoFileAreRefusedBeforeTheRun) {
  ScopedWorkDir dir;
  fs::create_directory("D");
  dir.write("D/QZ.FNT", std::string(15616, '\0'));
  dir.write("D/QZ.PAL", std::string(768, '\x80'));
  dir.write("keys.txt", "0.5 tap esc\n");
  dir.write("tolvane.conf", "# no settings\n");
  dir.write("table.tsv", "가\tGa\n");
  dir.write("a.vtt", "WEBVTT\n");
  fs::create_hard_link("a.vtt", "b.vtt");
  fs::create_symlink("D/QZ.PAL", "palette-link");
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  dir.write("big.tsv", std::string((1 << 20) + 1, '#'));

  struct Row {
    std::string args;
    std::vector<std::string> says;  // each in the one line
    std::string program = kIntro;
  };
  const std::string here = dir.path().string();
  const std::string fr = " --caption-language=fr --caption-table=";
  const Row rows[] = {
      // The program's files in its data folder, there or not, in any case.
      {"--hash-log=D/QZ.FNT", {"--hash-log=" + here + "/D/QZ.FNT", "the data file QZ.FNT"}},
      {"--hash-log=D/qz.fnt", {"--hash-log=" + here + "/D/qz.fnt", "the data file QZ.FNT"}},
      {"--audio=wav:D/Qz.Gam", {"--audio=wav:" + here + "/D/Qz.Gam", "the data file QZ.GAM"}},  // started, not there
      {"--audio=wav:palette-link", {"--audio=wav:" + here + "/palette-link", "the data file " + here + "/D/QZ.PAL"}},
      // The two programs share the folder: neither writes over the other's files.
      {"--hash-log=D/space02.pcx", {"--hash-log", "the data file SPACE02.PCX"}},
      {"--hash-log=D/OPEN1.PCX", {"--hash-log", "the data file OPEN1.PCX"}, kEnding},
      // Another output: one name twice, or two names of one file.
      {"--captions=x.vtt --hash-log=x.vtt", {"--hash-log=" + here + "/x.vtt", "--captions=" + here + "/x.vtt"}},
      {"--captions=a.vtt --hash-log=b.vtt", {"--hash-log=" + here + "/b.vtt", "--captions=" + here + "/a.vtt"}},
      // A frame's name in the frames folder, or the name it is written under.
      {"--frames=folder --hash-log=folder/frame-000010.png",
       {"--hash-log=" + here + "/folder/frame-000010.png", "--frames=" + here + "/folder"}},
      {"--frames=folder --audio=wav:folder/frame-1234567.png.part", {"--audio", "--frames"}},
      // The run's other inputs.
      {"--keys=@keys.txt --hash-log=keys.txt", {"--hash-log", "the key script " + here + "/keys.txt"}},
      {"--config=tolvane.conf --opl-log=tolvane.conf.vgm --hash-log=./tolvane.conf",
       {"--hash-log", "the configuration file " + here + "/tolvane.conf"}},
      {fr + "table.tsv --audio=wav:table.tsv", {"--audio", "the caption table " + here + "/table.tsv"}},
      // An output's folder must be there.
      {"--hash-log=none/h.log", {"--hash-log", "the folder " + here + "/none does not exist"}},
      {"--record=none/r.mkv", {"--record", "the folder " + here + "/none does not exist"}},
      // What is written back into (a header) cannot go to a pipe.
      {"--record=fifo", {"--record: cannot write " + here + "/fifo", "pipe"}},
      {"--opl-log=fifo", {"--opl-log: cannot write " + here + "/fifo", "pipe"}},
      {"--audio=wav:fifo", {"--audio", "pipe"}},
      // The settings written are an output like the others.
      {"--write-config=D/qz.cfg", {"--write-config=" + here + "/D/qz.cfg", "the data file QZ.CFG"}},
      {"--write-config=none/x.conf", {"--write-config", "the folder " + here + "/none does not exist"}},
      {"--write-config=folder", {"--write-config", "it is a folder"}},
      // Inputs read whole only when they are plain files up to 1 MiB.
      {"--config=/dev/zero", {"the configuration file /dev/zero", "not a file"}},
      {"--config=fifo", {"the configuration file fifo", "not a file"}},
      {"--config=folder", {"the configuration file folder", "a folder"}},
      {"--config=big.tsv", {"the configuration file big.tsv", "longer than 1 MiB"}},
      {fr + "/dev/urandom", {"the caption table /dev/urandom", "not a file"}},
      {fr + "folder", {"the caption table " + here + "/folder", "a folder"}},
      {fr + "big.tsv", {"the caption table " + here + "/big.tsv", "longer than 1 MiB"}},
      {"--keys=@fifo", {"the key script " + here + "/fifo", "not a file"}},
      // A log of the window's refreshes on a run without one would be missing.
      {"--present-log=p.log", {"--present-log", "needs the window"}},
  };
  const auto before = snapshot(dir.path());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    // A pipe with no writer would hold a reading run for ever: the limit
    // makes that a failure, not a hang.
    const ShellResult r =
        run_shell("timeout 20 " + row.program + " --video=headless --time-limit=1 --data=D " + row.args + " QZ");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    for (const std::string& s : row.says) EXPECT_NE(r.err.find(s), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_FALSE(fs::exists("x.vtt"));
    EXPECT_FALSE(fs::exists("none"));
  }

  // Devices are no file of the run's: two outputs may both go to one, and
  // an output's missing folder is made only for the frames.
  const ShellResult r = run_shell(kIntro + " --video=headless --time-limit=1 --data=D --hash-log=/dev/null "
                                  "--audio=wav:/dev/null --frames=made/frames QZ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::is_empty("made/frames"));

  // A streamed output may go to a pipe; one nobody reads holds the run at
  // its opening, and the end asked for ends it there, saying so (timeout's
  // KILL five seconds later would mean it hung).
  const ShellResult p = run_shell("timeout --preserve-status -k 5 2 " + kIntro +
                                  " --video=headless --data=D --hash-log=fifo QZ");
  EXPECT_EQ(p.status, 1) << p.err;
  EXPECT_NE(p.err.find("cannot write " + dir.path().string() + "/fifo"), std::string::npos) << p.err;
}

}  // namespace
