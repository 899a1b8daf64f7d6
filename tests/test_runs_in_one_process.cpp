// Programs run one after another in one process, each on a machine of its
// own: what each leaves behind (its screen, DOS's keyboard state, the
// engine's state it set up) must not reach the next, so each run's outputs
// are those of the same run in a process of its own.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/programs.h"
#include "host/session/native_faces.h"
#include "tests/support.h"

namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct ProgramRunCase {
  const vpc::ProgramInfo& program;
  const char* binary;
  const char* keys;
};

// Short runs that still draw, play music and take keys: the intro through
// its prologue into the space scene, the ending's crawl darkened by ESC.
const ProgramRunCase kIntro{kIntroProgram, QZ_INTRO_BIN, "3 tap space; 9 tap space"};
const ProgramRunCase kEnding{kEndingProgram, QZ_ENDING_BIN, "4 tap esc"};

std::vector<std::string> options(const ProgramRunCase& r, const std::filesystem::path& out) {
  return {r.program.name,
          "--video=headless",
          "--clock=virtual",
          "--data=" QZ_DEMO_DATA,
          "--time-limit=12",
          "--keys=" + std::string(r.keys),
          "--hash-log=" + (out / "hashes").string(),
          "--audio=wav:" + (out / "sound.wav").string(),
          "QZ"};
}

// The run in this process, through the programs' own start-up.
int run_here(const ProgramRunCase& r, const std::filesystem::path& out) {
  std::vector<std::string> args = options(r, out);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return vpc::native_main(static_cast<int>(args.size()), argv.data(), r.program);
}

// The same run as a process of its own.
int run_alone(const ProgramRunCase& r, const std::filesystem::path& out) {
  std::string command = r.binary;
  const std::vector<std::string> args = options(r, out);
  for (std::size_t i = 1; i < args.size(); ++i) command += " '" + args[i] + "'";
  return run_shell(command + " >/dev/null").status;
}

TEST(RunsInOneProcess, IntroThenEndingThenIntroEachAsARunAlone) {
  ScopedWorkDir dir;
  const std::filesystem::path here = std::filesystem::current_path();
  int step = 0;
  for (const ProgramRunCase* r : {&kIntro, &kEnding, &kIntro}) {
    SCOPED_TRACE(std::string(r->program.name) + ", run " + std::to_string(++step) + " in this process");
    const std::filesystem::path in_process = dir.path() / ("here-" + std::to_string(step));
    const std::filesystem::path alone = dir.path() / ("alone-" + std::to_string(step));
    std::filesystem::create_directories(in_process);
    std::filesystem::create_directories(alone);
    ASSERT_EQ(run_alone(*r, alone), 0);
    ASSERT_EQ(run_here(*r, in_process), 0);
    std::filesystem::current_path(here);  // the run moved to its data folder
    for (const char* file : {"hashes", "sound.wav"}) {
      SCOPED_TRACE(file);
      const std::string expected = slurp(alone / file);
      EXPECT_GT(expected.size(), 1000u);
      EXPECT_TRUE(slurp(in_process / file) == expected);
    }
  }
}

}  // namespace
