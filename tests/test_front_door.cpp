// What a user meets first: starts with and without the launch arguments,
// option forms and their errors, paths typed relative to where the user
// is, outputs that cannot be written, and the configuration file.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/audio/first_sound_device.h"
#include "host/video/lazy_window.h"
#include "pc/machine.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

const std::string kIntro = QZ_INTRO_BIN;
const std::string kEnding = QZ_ENDING_BIN;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t line_count(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().lexically_relative(dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

class FrontDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data);
    std::ofstream(data / "QZ.FNT", std::ios::binary) << std::string(15616, '\0');
    std::ofstream(data / "QZ.PAL", std::ios::binary) << std::string(768, '\x80');
    fs::create_directories(here);
  }
  // A run from the folder `here`, as a user with no display and no
  // configuration file of their own would start it (the notes about the
  // optional files, which are not here, left out).
  ShellResult start(const std::string& program, const std::string& args) {
    return without_notes(run_shell("cd '" + here.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home.string() +
                     "' XDG_CONFIG_HOME='" + home.string() + "/.config' " + program + " " + args));
  }
  static ShellResult without_notes(ShellResult r) {
    r.err = without_file_notes(r.err);
    return r;
  }
  ScopedWorkDir dir;
  fs::path data = dir.path() / "data", here = dir.path() / "here", home = dir.path() / "home";
};

TEST_F(FrontDoorTest, LaunchStartsPrintWhatTheyShouldAndWrongOnesTouchNothing) {
  struct Row {
    std::string args;
    int status;
    std::string out_has;  // empty: nothing on standard output
    std::string err_has;  // empty: nothing on standard error
  };
  const Row rows[] = {
      {"", 0, "", ""},
      {"QZ extra", 0, "", ""},
      {"--video=headless --hash-log=h.log --frames=f --audio=wav:s.wav", 0, "", ""},
      {"-h", 0, "--time-limit", ""},
      {"--help", 0, "Exit status", ""},
      {"--version", 0, "commit ", ""},
      {"-x QZ", 2, "", "unknown option -x"},
  };
  for (const std::string& program : {kIntro, kEnding}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(program + " " + row.args);
      const ShellResult r = start(program, row.args);
      EXPECT_EQ(r.status, row.status);
      if (row.out_has.empty()) {
        EXPECT_EQ(r.out, "");
      } else {
        EXPECT_NE(r.out.find(row.out_has), std::string::npos) << r.out;
      }
      if (row.err_has.empty()) {
        EXPECT_EQ(r.err, "");
      } else {
        EXPECT_EQ(line_count(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(row.err_has), std::string::npos) << r.err;
      }
      EXPECT_TRUE(listing(here).empty());  // no file, no folder, no frames
      EXPECT_FALSE(fs::exists(home));
    }
  }
}

// A data file missing: the program's line, then where it was looked for,
// and when that folder holds none of the data files, the --data that plays
// the demo kit from here (and does).
TEST_F(FrontDoorTest, AMissingDataFileSaysWhereItLookedAndHowToPlayTheDemoKit) {
  const fs::path kit = fs::canonical(QZ_DEMO_DATA);
  std::ofstream(here / "Qz.Fnt") << "short";
  struct Row {
    std::string from, args, looked_in, kit_as;  // kit_as empty: a data folder, no hint
  };
  const Row rows[] = {
      {here.string(), "", here.string(), ""},
      {dir.path().string(), "", dir.path().string(), kit.string()},
      {kit.parent_path().string(), "", kit.parent_path().string(), kit.filename().string()},
      {here.string(), "--data=..", dir.path().string(), kit.string()},
  };
  for (const std::string& program : {kIntro, kEnding}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(program + " from " + row.from + " " + row.args);
      const ShellResult r = without_notes(run_shell("cd '" + row.from + "' && " + program + " " + row.args + " QZ"));
      EXPECT_EQ(r.status, 1);
      const std::string name = fs::path(program).filename().string();
      std::string said = name + ": QZ.FNT is missing or shorter than 15616 bytes\n" + name + ": looked in " +
                         fs::weakly_canonical(row.looked_in).string();
      if (!row.kit_as.empty()) {
        said += ", which holds none of the data files; the demo kit plays with --data=" + row.kit_as;
      }
      EXPECT_EQ(r.err, said + "\n");
      EXPECT_EQ(r.out, "");
      if (row.kit_as.empty()) continue;
      const ShellResult kit_run = run_shell("cd '" + row.from + "' && " + program +
                                            " --video=headless --time-limit=1 --data=" + row.kit_as + " QZ");
      EXPECT_EQ(kit_run.status, 0) << kit_run.err;
    }
  }
}

TEST_F(FrontDoorTest, OptionFormsAndErrors) {
  // Both forms of a value; "--" lets a launch argument begin with "-".
  for (const std::string& args : {"--video headless --data " + data.string() + " --time-limit 1 QZ",
                                  "--video=headless --data=" + data.string() + " --time-limit=1 -- QZ"}) {
    SCOPED_TRACE(args);
    const ShellResult r = start(kEnding, args + " --hash-log=h.log");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(line_count(slurp(here / "h.log")), 71u);  // 1 s of refreshes, and the screen left at the end
  }
  struct Row {
    std::string args;
    std::string err_has;
  };
  const Row rows[] = {
      {"--data= --time-limit=1 QZ", "--data needs a value"},
      {"--time-limit=1 QZ --data", "--data needs a value"},
      {"--video=headless --video=window QZ", "--video is given more than once"},
      {"--video=tv QZ", "window or headless"},
      {"--scale=17 QZ", "1 to 16"},
      {"--volume=101 QZ", "0 to 100"},
      {"--frame-every=-1 QZ", "0 to 1000000000"},
      {"--time-limit=9.3e9 QZ", "at most 1000000"},
      {"--time-limit=nan QZ", "at most 1000000"},
      {"--keys='1 hold space 1e7' QZ", "plain seconds"},
      {"--keys='0x2 tap esc' QZ", "plain seconds"},
      {"--keys='1 mouse 2147483647 0 0' QZ", "X 0-319"},
      {"--keys=@/dev/zero QZ", "not a file"},
      {"--keys=@/ QZ", "not a file"},
      {"--data=" + (dir.path() / "none").string() + " QZ", "cannot change to the data folder"},
      {"--frame-every=2 QZ", "--frame-every requires --frames"},  // would do nothing
      {"--record-size=native QZ", "--record-size requires --record"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    const ShellResult r = start(kIntro, "--video=headless " + row.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(line_count(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(row.err_has), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(FrontDoorTest, RelativePathsLandWhereTheUserIs) {
  std::ofstream(here / "keys.txt") << "0.5 tap esc\n";
  fs::create_directories(here / "out");  // an output's folder must be there; the frames make theirs
  fs::create_directories(here / "logs");
  const ShellResult r = start(kIntro, "--video=headless --data=../data --keys=@keys.txt --audio=wav:out/s.wav "
                                      "--hash-log=logs/h.log --frames=fr QZ");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(here / "out" / "s.wav"));
  EXPECT_TRUE(fs::exists(here / "logs" / "h.log"));
  EXPECT_TRUE(fs::exists(here / "fr" / "frame-000000.png"));
  EXPECT_LT(line_count(slurp(here / "logs" / "h.log")), 70u);  // the script's ESC at 0.5 s was read
  EXPECT_EQ(listing(data), (std::vector<std::string>{"QZ.FNT", "QZ.PAL"}));
}

TEST_F(FrontDoorTest, OutputsThatCannotBeWrittenFailBeforeTheStart) {
  std::ofstream(here / "file") << "x";
  const std::string too_long(300, 'n');  // longer than a file name may be
  const std::vector<std::string> options = {"--frames=file/x",       "--hash-log=file/x",       "--audio=wav:file/x",
                                            "--screenshots=file/x",  "--hash-log=.",            "--hash-log=" + too_long,
                                            "--frames=" + too_long,  "--record=" + too_long + ".mkv",
                                            "--frames=/proc",        "--record=/proc/x.mkv"};  // /proc: also as root
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    const ShellResult r = start(kIntro, "--data=../data --video=headless " + option + " QZ");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(line_count(r.err), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("intro: " + option.substr(0, option.find('=')) + ": cannot ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("No such file"), std::string::npos) << r.err;  // each folder named is there
    EXPECT_EQ(listing(here), std::vector<std::string>{"file"});  // nothing ran
  }
  // A write that fails later ends the run through the program's shutdown.
  const ShellResult full = start(kEnding, "--video=headless --data=../data --audio=wav:/dev/full QZ");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(line_count(full.err), 1u) << full.err;
  EXPECT_NE(full.err.find("/dev/full"), std::string::npos) << full.err;
}

// An answer on standard output that the output does not take (a full
// disk) is no success: one line that says so, status 1.
TEST(StandardOutput, AnAnswerThatCannotBeWrittenIsOneLineAndStatus1) {
  const std::string qztool = QZ_QZTOOL_BIN;
  for (const std::string& command : {kIntro + " --version", kIntro + " --help", kEnding + " --help", qztool + " --version",
                                     qztool + " --help", qztool + " pcx --help"}) {
    SCOPED_TRACE(command);
    const ShellResult r = run_shell(command + " >/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(line_count(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(std::string("cannot write to standard output: ") + std::strerror(ENOSPC)), std::string::npos)
        << r.err;
  }
}

// A window or a sound device that cannot be had is asked for once, at the
// first mode set or the first sound, and its reason is told once, as the
// opener gave it.
TEST(FirstUse, AnOpenerThatFailsIsAskedOnceAndItsReasonToldOnce) {
  vpc::Machine machine;
  int asked = 0;
  std::vector<std::string> told;
  vpc::LazyWindow window(
      machine,
      [&asked](std::int64_t) -> vpc::Result<std::unique_ptr<vpc::Frontend>> {
        ++asked;
        return vpc::Failure{"cannot open the display :9"};
      },
      [&told](const std::string& why) { told.push_back(why); });
  window.mode_changed(vpc::VideoMode::graphics);
  window.mode_changed(vpc::VideoMode::text);
  EXPECT_FALSE(window.opened());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(told, std::vector<std::string>{"cannot open the display :9"});

  asked = 0;
  told.clear();
  const auto device = vpc::sound_device_at_first_sound(
      48000,
      [&asked]() -> vpc::Result<std::unique_ptr<vpc::SoundDevice>> {
        ++asked;
        return vpc::Failure{"no server"};
      },
      [&told](const std::string& line) { told.push_back(line); });
  EXPECT_EQ(asked, 0);  // nothing is asked before the first sound
  EXPECT_EQ(device->open_for_sound(), 0);
  EXPECT_EQ(device->open_for_sound(), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(told, std::vector<std::string>{"no sound device (no server); playing silently"});
}

// No display, no sound device, no output asked for: one line at the first
// mode set, and the run ends at once, failed. Headless asked for, or an
// output, or a sound device to hear: the run goes on.
TEST_F(FrontDoorTest, NothingToSeeOrHearEndsAtOnceInOneLine) {
  const std::string no_sound = "SDL_AUDIODRIVER=none ";
  // No server listens on this display. With DISPLAY set, SDL's sound start
  // brings D-Bus in, whose own leak is no business of this test.
  const std::string no_server = "DISPLAY=:64999 ASAN_OPTIONS=detect_leaks=0 " + no_sound;
  for (const std::string& program : {kIntro, kEnding}) {
    for (const std::string& env : {no_sound, no_server}) {
      SCOPED_TRACE(env + program);
      const auto begun = std::chrono::steady_clock::now();
      const ShellResult r = start(env + program, "--data=../data QZ");
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
      EXPECT_EQ(r.status, 1);
      EXPECT_LT(took, 10.0);  // two seconds asked, generously
      EXPECT_EQ(line_count(r.err), 1u) << r.err;
      EXPECT_NE(r.err.find("nothing to see or hear"), std::string::npos) << r.err;
      if (env == no_server) {
        EXPECT_NE(r.err.find("cannot open the display :64999"), std::string::npos) << r.err;
      }
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(listing(here).empty());
    }
  }
  struct Row {
    std::string env_args;
    std::string err_has;
  };
  const Row goes_on[] = {
      {no_sound + kEnding + " --video=headless --clock=real", ""},
      {no_sound + kEnding + " --hash-log=h.log", "running headless"},
      {"SDL_AUDIODRIVER=dummy " + kEnding, "running headless"},  // a device to hear
      // Without a window the window's clock stays: how long that takes, and the way round it.
      {"SDL_AUDIODRIVER=dummy " + kIntro, "on the real clock for 0.5 s at most, the time limit; --frames=DIR writes "
                                          "the frames, --video=headless runs it in seconds"},
  };
  for (const Row& row : goes_on) {
    SCOPED_TRACE(row.env_args);
    const ShellResult r = start(row.env_args, "--data=../data --time-limit=0.5 QZ");
    EXPECT_EQ(r.status, 0) << r.err;
    if (row.err_has.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(row.err_has), std::string::npos) << r.err;
    }
  }
  // With no limit the intro's own length (76 s) is the run's (the end
  // asked for stops it sooner); a key script's quit ends it where it stands.
  const ShellResult whole = start("SDL_AUDIODRIVER=dummy timeout 1 " + kIntro, "--data=../data --frames=f QZ");
  EXPECT_NE(whole.err.find("on the real clock for 76.5 s, the whole intro; frames go to " + (here / "f").string() + "/"),
            std::string::npos) << whole.err;
  const ShellResult quit = start("SDL_AUDIODRIVER=dummy " + kIntro, "--data=../data --keys='0.3 quit' QZ");
  EXPECT_EQ(quit.status, 0) << quit.err;
  EXPECT_NE(quit.err.find("on the real clock for 0.3 s at most, where the key script quits;"), std::string::npos)
      << quit.err;
}

// A standard descriptor the run was started without: no output takes its
// number, so the credits (standard output) land in no file and the files
// hold only their own bytes.
TEST_F(FrontDoorTest, ClosedStandardDescriptorsLendTheirNumbersToNoFile) {
  const std::string font = slurp(data / "QZ.FNT");
  const std::string run = "--video=headless --data=../data --keys='0.5 tap esc' --hash-log=h.log --audio=wav:s.wav QZ";
  struct Row {
    std::string closed;
    bool credits_seen;  // standard output still open
  };
  for (const auto& [closed, credits_seen] : {Row{"<&-", true}, Row{">&-", false}, Row{"2>&-", true},
                                             Row{"<&- >&- 2>&-", false}}) {
    SCOPED_TRACE(closed);
    fs::remove_all(here);
    fs::create_directories(here);
    const ShellResult r = start(kIntro, run + " " + closed);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = slurp(here / "h.log"), wav = slurp(here / "s.wav");
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
      unsigned long frame = 0, time = 0;
      char hash[17] = {};
      EXPECT_EQ(std::sscanf(line.c_str(), "%lu %lu %16[0-9a-f]", &frame, &time, hash), 3) << line;
    }
    EXPECT_GT(line_count(log), 30u);
    ASSERT_GT(wav.size(), 44u);
    std::uint32_t riff = 0;  // the header's count of the bytes after it
    for (int i = 7; i >= 4; --i) riff = riff << 8 | static_cast<std::uint8_t>(wav[i]);
    EXPECT_EQ(riff, wav.size() - 8);
    EXPECT_EQ(wav.find("Tolvane"), std::string::npos);
    EXPECT_EQ(listing(data), (std::vector<std::string>{"QZ.FNT", "QZ.PAL"}));
    EXPECT_EQ(slurp(data / "QZ.FNT"), font);
    EXPECT_EQ(r.out.find("< Tolvane >") != std::string::npos, credits_seen) << r.out;
  }
}

TEST_F(FrontDoorTest, ConfigurationFileAppliesTheCommandLineOverridesAndWrittenSettingsReadBack) {
  const fs::path conf = dir.path() / "my.conf";
  std::ofstream(conf) << "video = \"headless\"\nscale=2\n";
  const std::string base = "--config=" + conf.string() + " --data=../data --hash-log=h.log";
  ASSERT_EQ(start(kEnding, base + " --time-limit=1 QZ").status, 0);
  EXPECT_EQ(line_count(slurp(here / "h.log")), 71u);

  // Written settings are the lasting ones in force, and read back to themselves;
  // the outputs and limits of one run stay out.
  const fs::path written = dir.path() / "written.conf", again = dir.path() / "again.conf";
  const ShellResult w = start(kEnding, base + " --opl=mame --time-limit=1 --keys='1 tap esc' --frames=f "
                                              "--audio=wav:s.wav --record=r.mkv --write-config=" + written.string());
  ASSERT_EQ(w.status, 0) << w.err;
  const std::string text = slurp(written);
  for (const char* has : {"\nopl=mame\n", "\nvideo=headless\n", "\nscale=2\n", "\naudio=\n",
                          "\ndata=" }) {
    EXPECT_NE(text.find(has), std::string::npos) << has << "\n" << text;
  }
  EXPECT_NE(text.find("\ndata=" + fs::weakly_canonical(data).string()), std::string::npos) << text;
  for (const char* hasnt : {"\nhash-log", "\ntime-limit", "\nkeys=", "\nframe", "\nrecord", "=wav:", "#\n", "# \n"}) {
    EXPECT_EQ(text.find(hasnt), std::string::npos) << hasnt << "\n" << text;
  }
  ASSERT_EQ(start(kEnding, "--config=" + written.string() + " --write-config=" + again.string()).status, 0);
  EXPECT_EQ(slurp(again), text);
  fs::remove(here / "h.log");
  ASSERT_EQ(start(kEnding, "--config=" + written.string() + " --time-limit=1 --hash-log=h.log QZ").status, 0);
  EXPECT_EQ(line_count(slurp(here / "h.log")), 71u);

  // A launch argument is never taken for the file --write-config writes,
  // and without a name it writes the file --config reads, not the default.
  const ShellResult q = start(kIntro, "--config=" + written.string() + " --volume=50 --write-config QZ");
  ASSERT_EQ(q.status, 0) << q.err;
  EXPECT_FALSE(fs::exists(here / "QZ"));
  EXPECT_FALSE(fs::exists(home / ".config" / "tolvane" / "tolvane.conf"));
  EXPECT_NE(slurp(written).find("\nvolume=50\n"), std::string::npos);
  // A file --config names that is not there yet is no problem when it is
  // the file written; when another is written, it is named as left out.
  const fs::path fresh = dir.path() / "fresh.conf";
  for (const std::string& write : {std::string("--write-config"), "--write-config=" + fresh.string()}) {
    fs::remove(fresh);
    const ShellResult n = start(kIntro, "--config=" + fresh.string() + " --volume=40 " + write);
    EXPECT_EQ(n.status, 0) << write;
    EXPECT_EQ(n.err, "") << write;
    EXPECT_NE(slurp(fresh).find("\nvolume=40\n"), std::string::npos) << write;
  }
  fs::remove(fresh);
  const ShellResult other = start(kIntro, "--config=" + fresh.string() + " --write-config=" + again.string());
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(other.err, "intro: cannot read the configuration file " + fresh.string() +
                           ": No such file or directory; left out\n");
  // Without --config it is the default file, its folders made.
  ASSERT_EQ(start(kIntro, "--opl=mame --write-config").status, 0);
  EXPECT_NE(slurp(home / ".config" / "tolvane" / "tolvane.conf").find("\nopl=mame\n"), std::string::npos);
}

// The configuration file in the user's folder, good or bad, against each
// kind of start: only a run with the launch arguments reads it, and a bad
// line is named by file and line.
TEST_F(FrontDoorTest, ConfigurationFileTableAgainstEachStart) {
  struct File {
    std::string text;
    int bad_line;          // 0: a good file
    std::string problem;   // what the line's message says
  };
  const File files[] = {
      {"video=headless\nfrobnicate = 1\n", 2, "no setting called frobnicate"},
      {"# mine\n\nvolume=200\n", 3, "volume: must be a whole number from 0 to 100, not '200'"},
      {"# mine\n[video]\nscale=2\n", 2, "no sections"},
      {"time-limit=1\n", 1, "time-limit is for one run"},
      {"video=window\nscale = \"2\"\n", 0, ""},  // the run's --video=headless overrides it
      {"\xEF\xBB\xBFscale=2\n", 0, ""},  // an editor's byte order mark is no part of a name
  };
  const fs::path conf = home / ".config" / "tolvane" / "tolvane.conf";
  const std::string run = "--video=headless --data=../data --time-limit=1 --hash-log=h.log QZ";
  for (const File& f : files) {
    SCOPED_TRACE(f.text);
    fs::remove_all(here);
    fs::create_directories(here);
    fs::create_directories(conf.parent_path());
    std::ofstream(conf) << f.text;
    const std::string named = conf.string() + ":" + std::to_string(f.bad_line) + ": ";

    const ShellResult none = start(kIntro, "--video=headless --hash-log=h.log");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out + none.err, "");
    EXPECT_TRUE(listing(here).empty());

    for (const char* answer : {"--help", "--version"}) {
      const ShellResult r = start(kIntro, answer);
      EXPECT_EQ(r.status, 0) << answer;
      EXPECT_NE(r.out, "") << answer;
      EXPECT_EQ(r.err, "") << answer;
    }

    const ShellResult r = start(kIntro, run);
    if (f.bad_line) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "intro: " + named + r.err.substr(std::min(r.err.size(), 7 + named.size())));
      EXPECT_NE(r.err.find(f.problem), std::string::npos) << r.err;
      EXPECT_EQ(line_count(r.err), 1u) << r.err;
      EXPECT_EQ(r.err.find("--help"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(here / "h.log"));
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(line_count(slurp(here / "h.log")), 71u);  // headless, 1 s
    }

    const ShellResult w = start(kIntro, "--write-config=w.conf QZ");
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_NE(w.out.find("settings written to " + (here / "w.conf").string()), std::string::npos) << w.out;
    if (f.bad_line) {
      EXPECT_EQ(line_count(w.err), 1u) << w.err;
      EXPECT_EQ(w.err.rfind("intro: " + named, 0), 0u) << w.err;
      EXPECT_NE(w.err.find("left out"), std::string::npos) << w.err;
    } else {
      EXPECT_EQ(w.err, "");
    }
    EXPECT_NE(slurp(here / "w.conf").find(f.bad_line == 2 && f.problem.find("sections") != std::string::npos
                                              ? "\nscale=2\n"
                                              : "\nvideo="),
              std::string::npos);
  }
  // Every problem at once, in the order of the lines, whatever each is.
  std::ofstream(conf) << "video=headless\nscale=0\n\nbogus\n[x]\nchain=\"a\nwhat=1\nvolume=5\n";
  const ShellResult many = start(kIntro, run);
  EXPECT_EQ(many.status, 2);
  EXPECT_EQ(many.err, "intro: " + conf.string() + ":2: scale: must be a whole number from 1 to 16, not '0'\n"
                      "intro: " + conf.string() + ":4: not NAME=VALUE: bogus\n"
                      "intro: " + conf.string() + ":5: the file has no sections ([x]); each line is NAME=VALUE\n"
                      "intro: " + conf.string() + ":6: chain: a \" is not closed\n"
                      "intro: " + conf.string() + ":7: no setting called what\n");
  // Past twenty, one line counts the rest.
  std::string garbage;
  for (int i = 0; i < 25; ++i) garbage += "junk" + std::to_string(i) + "\n";
  std::ofstream(conf) << garbage;
  const ShellResult lots = start(kIntro, run);
  EXPECT_EQ(lots.status, 2);
  EXPECT_EQ(line_count(lots.err), 21u) << lots.err;
  EXPECT_NE(lots.err.find(":20: not NAME=VALUE: junk19\nintro: ... and 5 more\n"), std::string::npos) << lots.err;
  // A lasting setting that serves another is kept for when that comes.
  std::ofstream(conf) << "caption-table=/nowhere.tsv\n";
  EXPECT_EQ(start(kIntro, run).status, 0);
  std::ofstream(conf) << "volume=50\n";
  const ShellResult missing = start(kIntro, "--config=nofile " + run);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("nofile: No such file or directory"), std::string::npos) << missing.err;
  EXPECT_EQ(line_count(missing.err), 1u) << missing.err;
}

}  // namespace
