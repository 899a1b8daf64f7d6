// --record end to end: the programs record a headless run of the demo data,
// and the file is read back against the run's PNG frames, hash log and WAV.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <iterator>
#include <utility>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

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
  // Starts `cmd` through the shell without waiting for it; its process.
  static pid_t start(const std::string& cmd) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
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
    // MP4 is timed on the refresh grid: within a microsecond of the log's.
    EXPECT_NEAR(double(m.shots[i].time_us), double((want[i].time_us + u / 2) / u * u), 1);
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
      const pid_t pid = start(cmd);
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

// Killed outright on the real clock (no shutdown, no trailer): the
// Matroska and WebM files on the disk still play, up to within two
// seconds of the kill, picture and sound.
TEST_F(RecordingTest, AKilledRealClockRecordingPlaysUpToShortlyBeforeTheKill) {
  for (const char* name : {"killed.mkv", "killed.webm"}) {
    SCOPED_TRACE(name);
    const std::string file = at(name);
    std::filesystem::remove(at("hash.log"));
    const std::string cmd = "exec " + kIntro + " --video=headless --clock=real --data=" QZ_DEMO_DATA " --hash-log=" +
                            at("hash.log") + " --record=" + file + " QZ >/dev/null 2>&1";
    const pid_t pid = start(cmd);
    int st = 0;
    // About three and a half seconds of the intro (the log as it grows).
    while (hash_log().size() < 250 && ::waitpid(pid, &st, WNOHANG) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFSIGNALED(st)) << st;
    const std::int64_t shown_us = hash_log().back().time_us;  // whole lines only: at most the kill
    ASSERT_GT(shown_us, 3'000'000);
    const Media m = read_media(file);
    ASSERT_FALSE(m.shots.empty()) << m.error;
    EXPECT_GT(m.shots.back().time_us, shown_us - 2'000'000);
    ASSERT_GT(m.audio_rate, 0);
    EXPECT_GT(m.audio.size() / 2.0 / m.audio_rate, shown_us / 1e6 - 2);
  }
}

// No size makes the recording take memory without bound: past what the
// encoders are given room for it is a usage error; at the largest the
// process stays well under a gigabyte (its peak from the kernel).
TEST_F(RecordingTest, TheLargestSizeIsRefusedOrBoundedInMemory) {
  for (const char* size : {"8192x8192", "2882x2160", "2880x2162", "native2"}) {
    SCOPED_TRACE(size);
    std::string err;
    EXPECT_EQ(run(kIntro, std::string("--record-size=") + size + " --record=" + at("big.mkv"), &err), 2);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("2880x2160"), std::string::npos) << err;
  }
  for (const char* file : {"big.mkv", "big.mp4", "big.webm"}) {
    SCOPED_TRACE(file);
    const std::string cmd = kIntro + " --video=headless --data=" QZ_DEMO_DATA " --time-limit=3 --record-size=" +
                            std::to_string(vpc::VideoRecorder::kMaxWidth) + "x" +
                            std::to_string(vpc::VideoRecorder::kMaxHeight) + " --record=" + at(file) +
                            " QZ >/dev/null 2>&1";
    const pid_t pid = start("exec " + cmd);
    int st = 0;
    struct rusage usage{};
    ASSERT_EQ(::wait4(pid, &st, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    EXPECT_LT(usage.ru_maxrss, 1L << 20) << usage.ru_maxrss << " KB";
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

// What a file says its video's frame rate is (the nominal field, and the
// one a tool guesses from it), through libavformat.
struct FrameRates {
  double nominal = 0, guessed = 0;
};

FrameRates frame_rates(const std::string& path) {
  FrameRates r;
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) return r;
  if (avformat_find_stream_info(f, nullptr) >= 0) {
    const int v = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v >= 0) {
      r.nominal = av_q2d(f->streams[v]->avg_frame_rate);
      r.guessed = av_q2d(av_guess_frame_rate(f, f->streams[v], nullptr));
    }
  }
  avformat_close_input(&f);
  return r;
}

bool have_ffmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

constexpr double kRefreshHz = 25175000.0 / (800 * 449);

class RecordingForTools : public RecordingTest, public ::testing::WithParamInterface<const char*> {};

// The files say 70.086 frames a second (Matroska: each frame's default
// duration; MP4: its time base is the refresh), so a transcode with
// ffmpeg's defaults, which keeps a constant rate, drops none of them.
TEST_P(RecordingForTools, SayTheRefreshRateAndATranscodeKeepsEveryFrame) {
  const std::string file = at(GetParam());
  ASSERT_EQ(run(kIntro, "--keys='1.5 tap space' --time-limit=6 --record-size=native --record=" + file), 0);
  const FrameRates rates = frame_rates(file);
  EXPECT_NEAR(rates.guessed, kRefreshHz, 0.01);
  if (std::string(GetParam()).ends_with(".mp4")) {
    EXPECT_GT(rates.nominal, 0);  // the mean of a variable rate
  } else {
    EXPECT_NEAR(rates.nominal, kRefreshHz, 0.01);
  }
  if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
  const std::string out = at("out.mp4");
  const std::string cmd = "ffmpeg -nostdin -y -i " + file + " -c:v libx264 " + out + " 2>" + at("ffmpeg.txt");
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp("ffmpeg.txt");
  const std::string said = slurp("ffmpeg.txt");
  const std::size_t drop = said.rfind("drop=");  // its last progress line; none when nothing was dropped
  EXPECT_TRUE(drop == std::string::npos || std::atoi(said.c_str() + drop + 5) == 0) << said.substr(drop);
  // Each picture of the recording is in the copy, at its refresh or the
  // next (ffmpeg rounds the milliseconds onto its grid): nearer to it there
  // than to the pictures before and after.
  const Media in = read_media(file), copy = read_media(out);
  ASSERT_TRUE(in.ok && copy.ok) << in.error << copy.error;
  ASSERT_GT(in.shots.size(), 20u);
  for (std::size_t i = 0; i < in.shots.size(); ++i) {
    const Shot& shot = in.shots[i];
    double best = 0, best_other = 0;
    for (const Shot& c : copy.shots) {
      if (c.time_us < shot.time_us - kFrameUs / 2 || c.time_us > shot.time_us + kFrameUs * 3 / 2) continue;
      const double here = psnr(shot.rgb, c.rgb);
      if (here <= best) continue;
      best = here;
      best_other = 0;
      for (std::size_t k : {i - 1, i + 1}) {
        if (k < in.shots.size() && psnr(in.shots[k].rgb, shot.rgb) < 40) {  // else too alike to tell apart
          best_other = std::max(best_other, psnr(in.shots[k].rgb, c.rgb));
        }
      }
    }
    EXPECT_GT(best, best_other) << "the picture at " << shot.time_us << " us is not in the copy";
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, RecordingForTools, ::testing::Values("run.mkv", "run.mp4", "run.webm"),
                         [](const auto& info) {
                           std::string n = info.param;
                           n[n.find('.')] = '_';
                           return n;
                         });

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
    const vpc::Problem problem = recorder.finish(vpc::kSecond);
    ASSERT_FALSE(problem) << *problem;
  }
  const Media m = read_media(at("late.mkv"));
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_EQ(m.shots.size(), 10u);
  ASSERT_EQ(m.audio.size(), 48000u * 2);
  EXPECT_EQ(std::count(m.audio.begin(), m.audio.begin() + 48000, 0), 48000);
  // The tone to the end, but for the run's last 10 ms: faded to silence.
  const std::size_t fade = 2 * 480;
  EXPECT_EQ(std::count(m.audio.begin() + 48000, m.audio.end() - fade, 3000), 48000 - fade);
  for (std::size_t i = m.audio.size() - fade; i + 2 < m.audio.size(); i += 2) EXPECT_GE(m.audio[i], m.audio[i + 2]);
  EXPECT_EQ(m.audio.end()[-1], 0);
  EXPECT_EQ(m.audio.end()[-2], 0);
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
    // The next picture, some rows changed, as a scaler seeing it first makes it.
    std::vector<std::uint32_t> next = src;
    for (std::size_t i = 0; i < next.size(); i += 3 * 320) std::fill_n(&next[i], 320, 0xFF20C040u);
    scaler.scale(next.data(), out.data(), s.w);
    vpc::PictureScaler fresh(320, 200, s.w, s.h);
    std::vector<std::uint32_t> want(out.size());
    fresh.scale(next.data(), want.data(), s.w);
    EXPECT_EQ(out, want);
  }
}

}  // namespace

namespace {

// BT.709 in limited range, by its definition.
struct Yuv {
  double y, cb, cr;
};
Yuv bt709(std::uint32_t p) {
  const double r = (p >> 16 & 0xFF) / 255.0, g = (p >> 8 & 0xFF) / 255.0, b = (p & 0xFF) / 255.0;
  const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return {16 + 219 * luma, 128 + 224 * (b - luma) / 1.8556, 128 + 224 * (r - luma) / 1.5748};
}

struct Planes {
  std::vector<std::uint8_t> y, cb, cr;
  Planes(int w, int h) : y(static_cast<std::size_t>(w) * h), cb(y.size() / 4), cr(y.size() / 4) {}
  vpc::PictureScaler::Yuv420 target(int w) { return {{y.data(), cb.data(), cr.data()}, {w, w / 2, w / 2}}; }
};

}  // namespace

TEST(PictureScaler, TheYuvPictureIsTheScaledPictureInBt709LimitedRange) {
  // Known colours at twice the size each way: every source pixel a 2x2 block.
  struct Colour {
    std::uint32_t rgb;
    int y, cb, cr;
  };
  const Colour colours[] = {{0xFF000000u, 16, 128, 128}, {0xFFFFFFFFu, 235, 128, 128}, {0xFFFF0000u, 63, 102, 240},
                            {0xFF00FF00u, 173, 42, 26},  {0xFF0000FFu, 32, 240, 118}, {0xFF808080u, 126, 128, 128}};
  std::vector<std::uint32_t> src(320 * 200);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = colours[(i + i / 320) % std::size(colours)].rgb;
  {
    vpc::PictureScaler scaler(320, 200, 640, 400);
    Planes out(640, 400);
    scaler.scale_yuv420(src.data(), out.target(640));
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const Colour& c = colours[(y * 320 + x + y) % std::size(colours)];
        for (int k = 0; k < 4; ++k) {
          ASSERT_EQ(out.y[static_cast<std::size_t>(2 * y + k / 2) * 640 + 2 * x + k % 2], c.y) << x << "," << y;
        }
        ASSERT_EQ(out.cb[static_cast<std::size_t>(y) * 320 + x], c.cb) << x << "," << y;
        ASSERT_EQ(out.cr[static_cast<std::size_t>(y) * 320 + x], c.cr) << x << "," << y;
      }
    }
  }
  // Blended edges at 1440x1080 and the native size: luma per pixel and the
  // colour of each 2x2 block of the RGB picture, within rounding (the RGB
  // picture's own, a level in each channel, and the last step's half).
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  for (const auto& [w, h] : {std::pair{1440, 1080}, std::pair{320, 200}, std::pair{960, 720}}) {
    SCOPED_TRACE(w);
    vpc::PictureScaler scaler(320, 200, w, h);
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w) * h);
    scaler.scale(src.data(), rgb.data(), w);
    Planes out(w, h);
    scaler.scale_yuv420(src.data(), out.target(w));
    double worst = 0, sum = 0;
    auto off = [&](std::uint8_t got, double want) {
      worst = std::max(worst, std::abs(got - want));
      sum += got - want;
    };
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) off(out.y[static_cast<std::size_t>(y) * w + x], bt709(rgb[static_cast<std::size_t>(y) * w + x]).y);
    }
    for (int y = 0; y < h / 2; ++y) {
      for (int x = 0; x < w / 2; ++x) {
        double cb = 0, cr = 0;
        for (int k = 0; k < 4; ++k) {
          const Yuv c = bt709(rgb[static_cast<std::size_t>(2 * y + k / 2) * w + 2 * x + k % 2]);
          cb += c.cb / 4;
          cr += c.cr / 4;
        }
        off(out.cb[static_cast<std::size_t>(y) * (w / 2) + x], cb);
        off(out.cr[static_cast<std::size_t>(y) * (w / 2) + x], cr);
      }
    }
    EXPECT_LE(worst, 1.5);
    EXPECT_LT(std::abs(sum) / (1.5 * w * h), 0.05);  // no lean either way
    // The next picture, some rows changed, as a scaler seeing it first makes it.
    std::vector<std::uint32_t> next = src;
    for (std::size_t i = 0; i < next.size(); i += 3 * 320) std::fill_n(&next[i], 320, 0xFF20C040u);
    scaler.scale_yuv420(next.data(), out.target(w));
    vpc::PictureScaler fresh(320, 200, w, h);
    Planes want(w, h);
    fresh.scale_yuv420(next.data(), want.target(w));
    EXPECT_TRUE(out.y == want.y && out.cb == want.cb && out.cr == want.cr);
  }
}
