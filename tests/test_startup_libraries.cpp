// What a run loads: the recorder's codec libraries only when a recording is
// asked for, and a recording still made then.
#include <filesystem>

#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

// The shared objects the dynamic loader brought in for one start.
std::string loaded_objects(const std::string& args) {
  const ShellResult r = run_shell("LD_DEBUG=files " + std::string(QZ_INTRO_BIN) + " " + args + " 2>&1 >/dev/null");
  return r.out;
}

TEST(StartUp, TheCodecLibrariesLoadOnlyForARecording) {
  ScopedWorkDir dir;
  const std::string run = "--video=headless --time-limit=2 --data=" + std::string(QZ_DEMO_DATA) + " ";
  struct Case {
    std::string args;
    bool codecs;
  };
  const Case cases[] = {
      {"--version", false},
      {run + "--hash-log=h.log --audio=wav:s.wav QZ", false},
      {run + "--record=" + (dir.path() / "r.mkv").string() + " --record-size=320x240 QZ", true},
  };
  for (const Case& c : cases) {
    const std::string loaded = loaded_objects(c.args);
    for (const char* lib : {"libavcodec", "libavformat", "libx264"}) {
      EXPECT_EQ(loaded.find(lib) != std::string::npos, c.codecs) << lib << " with " << c.args;
    }
  }
  EXPECT_GT(fs::file_size(dir.path() / "r.mkv"), 1000u);
}

}  // namespace
