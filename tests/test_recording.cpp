// --record end to end: the programs record a headless run of the demo data,
// and the file is read back against the run's PNG frames, hash log and WAV.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/sinks/picture_scaler.h"
#include "host/sinks/video_recorder.h"
#include "tests/media_reader.h"
#include "tests/support.h"

namespace {

const std::string kIntro = QZ_INTRO_BIN;
const std::string kEnding = QZ_ENDING_BIN;
constexpr std::int64_t kFrameUs = 14268;  // one refresh at 70.086 Hz, rounded down

struct Logged {
  std::int64_t index = 0, time_us = 0;
};

class RecordingTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir.path() / name).string(); }

  // A headless run on the demo data; its outputs go to the work folder.
  int run(const std::string& program, const std::string& args, std::string* err = nullptr,
          const std::string& data = QZ_DEMO_DATA) {
    const std::string cmd = program + " --video=headless --data=" + data + " --hash-log=" + at("hash.log") + " " +
                            args + " QZ >/dev/null 2>" + at("stderr.txt");
    const int st = std::system(cmd.c_str());
    if (err) *err = slurp("stderr.txt");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string slurp(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Every refresh the run showed, and last the screen once more at the end.
  std::vector<Logged> hash_log() const {
    std::vector<Logged> out;
    std::ifstream in(at("hash.log"));
    Logged l;
    std::string hash;
    while (in >> l.index >> l.time_us >> hash) out.push_back(l);
    return out;
  }
  // The PNG frames written at refreshes, each picture once.
  std::vector<Shot> shown_pictures() const {
    std::vector<Logged> log = hash_log();
    if (!log.empty()) log.pop_back();  // the end, not a refresh
    std::vector<Shot> out;
    for (const Logged& l : log) {
      char name[32];
      std::snprintf(name, sizeof name, "frames/frame-%06lld.png", static_cast<long long>(l.index));
      if (!std::filesystem::exists(at(name))) continue;
      Media png = read_media(at(name));
      if (png.shots.size() != 1) continue;
      if (!out.empty() && out.back().rgb == png.shots[0].rgb) continue;
      png.shots[0].time_us = l.time_us;
      out.push_back(std::move(png.shots[0]));
    }
    return out;
  }
  std::vector<std::int16_t> wav_samples(int& rate) const {
    const std::string wav = slurp("run.wav");
    if (wav.size() < 44) return {};
    std::memcpy(&rate, wav.data() + 24, 4);
    std::vector<std::int16_t> s((wav.size() - 44) / 2);
    std::memcpy(s.data(), wav.data() + 44, s.size() * 2);
    return s;
  }
  ScopedWorkDir dir;
};

// A few seconds of the intro with a key that ends the prologue.
const std::string kShortRun = "--keys='1.5 tap space' --time-limit=3.5 --frames=";

struct ContainerCase {
  const char* file;
  const char* args;
  const char* video_codec;
  const char* audio_codec;
  std::int64_t time_unit_us;  // the container's clock
  double min_psnr;            // 99: exact; the lossy ones give about 43 dB
  double audio_slack;         // seconds: the codec's last frame and priming
};

void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.file; }

class RecordedContainer : public RecordingTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(RecordedContainer, HoldsTheRunsFramesAtTheirTimesAndItsSound) {
  const ContainerCase& c = GetParam();
  std::string err;
  ASSERT_EQ(run(kIntro, kShortRun + at("frames") + " --audio=wav:" + at("run.wav") + " --record=" + at(c.file) + " " +
                            c.args,
                &err),
            0)
      << err;
  EXPECT_EQ(err, "");
  const Media m = read_media(at(c.file));
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_EQ(m.video_codec, c.video_codec);
  EXPECT_EQ(m.audio_codec, c.audio_codec);

  const std::int64_t end_us = hash_log().back().time_us;
  EXPECT_NEAR(m.duration * 1e6, double(end_us), double(kFrameUs));

  // Each change of picture once, at the refresh that showed it.
  const std::vector<Shot> want = shown_pictures();
  ASSERT_GT(want.size(), 20u);
  ASSERT_EQ(m.shots.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const std::int64_t u = c.time_unit_us;
    EXPECT_EQ(m.shots[i].time_us, (want[i].time_us + u / 2) / u * u);
    if (c.min_psnr >= 99) {
      EXPECT_TRUE(m.shots[i].rgb == want[i].rgb);
    } else {
      EXPECT_GT(psnr(want[i].rgb, m.shots[i].rgb), c.min_psnr);
    }
  }

  int rate = 0;
  const std::vector<std::int16_t> wav = wav_samples(rate);
  ASSERT_FALSE(wav.empty());
  if (c.audio_slack == 0) {
    EXPECT_EQ(m.audio_rate, rate);
    EXPECT_TRUE(m.audio == wav) << m.audio.size() << " samples, the run made " << wav.size();
  } else {
    EXPECT_NEAR(m.audio.size() / 2.0 / m.audio_rate, wav.size() / 2.0 / rate, c.audio_slack);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, RecordedContainer,
                         ::testing::Values(ContainerCase{"run.mkv", "", "h264", "flac", 1000, 99, 0},
                                           // the mixer at the chip's rate: resampled
                                           ContainerCase{"chip_rate.mkv", "--audio-rate=49716", "h264", "flac", 1000,
                                                         99, 0.001},
                                           ContainerCase{"run.mp4", "", "h264", "aac", 1, 38, 1024.0 / 48000},
                                           ContainerCase{"run.webm", "", "vp9", "opus", 1000, 38, 960.0 / 48000}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           n[n.find('.')] = '_';
                           return n;
                         });

// Ended in the middle by the key script or by SIGINT, or by the intro
// handing over to the demo program: the file is whole and as long as the run.
TEST_F(RecordingTest, EveryWayARunEndsLeavesAPlayableFileAsLongAsTheRun) {
  enum class End { script_quit, signal, chained };
  for (const End how : {End::script_quit, End::signal, End::chained}) {
    SCOPED_TRACE(static_cast<int>(how));
    const std::string file = at("run" + std::to_string(static_cast<int>(how)) + ".mkv");
    std::filesystem::remove(at("hash.log"));
    if (how == End::script_quit) {
      ASSERT_EQ(run(kEnding, "--keys='2.5 quit' --record=" + file), 0);
    } else if (how == End::signal) {
      // The ending's last picture waits for a key until the time limit:
      // the signal lands somewhere on the way.
      const std::string cmd = "exec " + kEnding + " --video=headless --data=" QZ_DEMO_DATA " --hash-log=" +
                              at("hash.log") + " --record=" + file + " QZ >/dev/null 2>&1";
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      int st = 0;
      while (hash_log().size() < 200 && ::waitpid(pid, &st, WNOHANG) == 0) std::this_thread::yield();
      ::kill(pid, SIGINT);
      ::waitpid(pid, &st, 0);
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    } else {
      // The whole intro, small, then the demo program in its place.
      const std::filesystem::path data = dir.path() / "data";
      std::filesystem::copy(QZ_DEMO_DATA, data);
      std::ofstream(data / "QZ.DEM") << "#!/bin/sh\necho demo\n";
      std::filesystem::permissions(data / "QZ.DEM", std::filesystem::perms::owner_all);
      ASSERT_EQ(run(kIntro, "--record-size=320x200 --record=" + file, nullptr, data.string()), 0);
    }
    const Media m = read_media(file);
    ASSERT_TRUE(m.ok) << m.error;
    ASSERT_FALSE(m.shots.empty());
    const std::int64_t end_us = hash_log().back().time_us;
    EXPECT_LT(end_us, 900'000'000);
    EXPECT_NEAR(m.duration * 1e6, double(end_us), double(kFrameUs));
    // The sound ends with the picture (the last refresh logged may be a
    // little before the end: the demo program took the process over).
    EXPECT_NEAR(m.audio.size() / 2.0 / m.audio_rate, m.duration, 0.001);
  }
}

TEST_F(RecordingTest, AnUnusablePathIsOneLineBeforeTheModeChange) {
  std::filesystem::create_directory(at("folder.mkv"));
  dir.write("plain", "a file, not a folder");
  for (const std::string& args : {"--record=" + at("plain/run.mkv"), "--record=" + at("folder.mkv"),
                                  "--record=" + at("run.avi"), "--record=" + at("run.mkv") + " --record-size=100x80",
                                  "--record=" + at("run.mkv") + " --record-size=big"}) {
    SCOPED_TRACE(args);
    std::filesystem::remove(at("hash.log"));
    std::string err;
    EXPECT_EQ(run(kIntro, args, &err), 2);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(hash_log().empty());
    EXPECT_FALSE(std::filesystem::exists(at("run.mkv")));
  }
}

// Deterministic to the byte, like the run itself.
TEST_F(RecordingTest, TheSameRunMakesTheSameFile) {
  for (const char* file : {"a.mkv", "b.mkv"}) {
    ASSERT_EQ(run(kIntro, "--keys='1.5 tap space' --time-limit=2.5 --record=" + at(file)), 0);
  }
  EXPECT_GT(slurp("a.mkv").size(), 100000u);
  EXPECT_TRUE(slurp("a.mkv") == slurp("b.mkv"));
}

// The disk full on the way: said once, the run ends, and its status says so.
TEST_F(RecordingTest, AFailedWriteEndsTheRunWithStatusOne) {
  std::filesystem::create_symlink("/dev/full", at("full.mkv"));
  std::string err;
  EXPECT_EQ(run(kIntro, "--record=" + at("full.mkv"), &err), 1);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("full.mkv"), std::string::npos) << err;
  EXPECT_LT(hash_log().back().time_us, 10'000'000);
}

// Sound that starts late (an output that opened at the first sound) is put
// at its place in time: silence before it, the picture's length in all.
TEST_F(RecordingTest, SoundThatStartsLateKeepsItsPlaceInTime) {
  {
    vpc::VideoRecorder recorder({at("late.mkv"), 320, 200});
    std::vector<std::uint32_t> picture(320 * 200, 0xFF204060u);
    const std::vector<std::int16_t> tone(48000 / 10 * 2, 3000);  // 0.1 s
    for (int i = 0; i < 10; ++i) {
      picture[i] = 0xFFFFFFFFu;
      recorder.add_frame(picture.data(), i * vpc::kSecond / 10);
      if (i >= 5) recorder.add_sound(tone.data(), tone.size() / 2, 48000, vpc::kSecond / 2);
    }
    ASSERT_TRUE(recorder.finish(vpc::kSecond)) << recorder.error();
  }
  const Media m = read_media(at("late.mkv"));
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_EQ(m.shots.size(), 10u);
  ASSERT_EQ(m.audio.size(), 48000u * 2);
  EXPECT_EQ(std::count(m.audio.begin(), m.audio.begin() + 48000, 0), 48000);
  EXPECT_EQ(std::count(m.audio.begin() + 48000, m.audio.end(), 3000), 48000);
}

// Integer blocks, then a bilinear step: exact inside each block, blended
// only where two blocks meet, and exactly nearest where the size is a
// whole multiple.
TEST(PictureScaler, KeepsEachPixelsBlockAndBlendsOnlyAtItsEdges) {
  std::vector<std::uint32_t> src(320 * 200);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  struct Size {
    int w, h, prescale;
  };
  for (const Size s : {Size{1440, 1080, 6}, Size{640, 400, 2}, Size{960, 720, 4}}) {
    SCOPED_TRACE(s.w);
    vpc::PictureScaler scaler(320, 200, s.w, s.h);
    EXPECT_EQ(scaler.prescale(), s.prescale);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(s.w) * s.h);
    scaler.scale(src.data(), out.data(), s.w);
    int exact = 0, blended = 0;
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) {
        const std::uint32_t near = src[(y * 200 / s.h) * 320 + x * 320 / s.w];
        const std::uint32_t got = out[static_cast<std::size_t>(y) * s.w + x];
        ++(got == near ? exact : blended);
        if ((got >> 24) != 0xFF) FAIL() << "alpha at " << x << "," << y;
      }
    }
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int cx = static_cast<int>((x + 0.5) * s.w / 320), cy = static_cast<int>((y + 0.5) * s.h / 200);
        ASSERT_EQ(out[static_cast<std::size_t>(cy) * s.w + cx], src[y * 320 + x]) << x << "," << y;
      }
    }
    if (s.w % 320 == 0 && s.h % 200 == 0) EXPECT_EQ(blended, 0);
    else EXPECT_GT(blended, 0);
    EXPECT_GT(exact, blended);
  }
}

}  // namespace
