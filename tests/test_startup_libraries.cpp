// What a run loads: the recorder's codec libraries only when a recording is
// asked for, SDL, PulseAudio's client and Xlib only when a window or a
// sound device is, and each still made then.
#include <filesystem>
#include <sstream>

#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

// The dynamic loader's account of one start: a line per shared object it
// brought in, among others.
std::string loader_account(const std::string& env, const std::string& args) {
  const ShellResult r =
      run_shell(env + " LD_DEBUG=files " + std::string(QZ_INTRO_BIN) + " " + args + " 2>&1 >/dev/null");
  return r.out;
}

int objects_loaded(const std::string& account) {
  std::istringstream in(account);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find("calling init:") != std::string::npos;
  return count;
}

TEST(StartUp, HeavyLibrariesLoadOnlyForTheFaceThatNeedsThem) {
  ScopedWorkDir dir;
  const std::string run = "--video=headless --time-limit=1 --data=" + std::string(QZ_DEMO_DATA) + " ";
  struct Case {
    std::string env;
    std::string args;
    bool codecs;
    bool devices;
  };
  const Case cases[] = {
      {"", "--version", false, false},
      {"", run + "--hash-log=h.log --audio=wav:s.wav QZ", false, false},
      {"", run + "--record=" + (dir.path() / "r.mkv").string() + " --record-size=320x240 QZ", true, false},
      // A sound device, on SDL's dummy driver, beside no window.
      {"SDL_AUDIODRIVER=dummy", run + "--clock=real --audio=sdl QZ", false, true},
  };
  for (const Case& c : cases) {
    const std::string loaded = loader_account(c.env, c.args);
    for (const char* lib : {"libavcodec", "libavformat", "libx264"}) {
      EXPECT_EQ(loaded.find(lib) != std::string::npos, c.codecs) << lib << " with " << c.args;
    }
    // (FFmpeg's libraries bring Xlib in with them.)
    for (const char* lib : {"libSDL2", "libpulse", "libX11"}) {
      if (!c.codecs) {
        EXPECT_EQ(loaded.find(lib) != std::string::npos, c.devices) << lib << " with " << c.args;
      }
    }
    // The C and C++ runtimes, zlib, libpng and AdPlug, and little room
    // beside them: a library linked in by mistake shows here.
    if (!c.codecs && !c.devices) {
      EXPECT_LE(objects_loaded(loaded), 15) << c.args;
    }
  }
  EXPECT_GT(fs::file_size(dir.path() / "r.mkv"), 1000u);
}

}  // namespace
