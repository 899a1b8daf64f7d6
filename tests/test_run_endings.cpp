// Every way a run ends leaves its outputs whole: signals, a reader gone
// from standard output, a WAV file at the size its header can count, a
// game that cannot be started.
#include <sys/stat.h>

#include <fstream>

#include "host/audio/audio_output.h"
#include "host/sinks/wav_file.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

const std::string kIntro = QZ_INTRO_BIN;
const std::string kEnding = QZ_ENDING_BIN;
const std::string kBlankTextScreen = text_screen_hash();
const std::string kCreditsScreen = text_screen_hash(credit_lines());

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The header counts exactly the sound that is there.
void expect_whole_wav(const fs::path& p) {
  const std::string wav = slurp(p);
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(wav, 4), wav.size() - 8);
  EXPECT_EQ(le32(wav, 40), wav.size() - 44);
}

std::string last_line(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class RunEndingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("QZ.FNT", std::string(15616, '\0'));
    dir.write("QZ.PAL", std::string(768, '\x80'));
  }
  ScopedWorkDir dir;
};

TEST_F(RunEndingTest, SignalsEndTheRunThroughItsShutdownWithOutputsWhole) {
  for (const char* signal : {"INT", "TERM", "HUP", "QUIT"}) {
    SCOPED_TRACE(signal);
    fs::remove("s.wav");
    fs::remove("h.log");
    const ShellResult r = run_shell(kEnding + " --video=headless --clock=real --audio=wav:s.wav --hash-log=h.log QZ & "
                                    "sleep 0.7; kill -" + signal + " $!; wait $!");
    EXPECT_EQ(r.status, 0) << r.err;
    expect_whole_wav("s.wav");
    const std::string last = last_line(slurp("h.log"));
    EXPECT_EQ(last.substr(last.size() - 16), kBlankTextScreen);  // ending's shutdown went back to text mode
  }
}

TEST_F(RunEndingTest, AReaderGoneFromStandardOutputIsAFailedWriteNotADeath) {
  // The credits go to a pipe whose reader has left.
  const ShellResult r = run_shell("{ " + kIntro + " --video=headless --clock=real --keys='0.5 tap esc' "
                                  "--audio=wav:s.wav --hash-log=h.log QZ; echo $? >status; } | true");
  EXPECT_EQ(slurp("status"), "1\n");
  EXPECT_NE(r.err.find("cannot write to standard output"), std::string::npos) << r.err;
  expect_whole_wav("s.wav");
  const std::string last = last_line(slurp("h.log"));
  EXPECT_EQ(last.substr(last.size() - 16), kCreditsScreen);  // on the screen, if not on the pipe
}

TEST_F(RunEndingTest, AWavFileStopsWholeAtTheSizeItsHeaderCanCount) {
  std::string failure;
  {
    vpc::WavOutput wav("w.wav", 49716, [&](const std::string& why) { failure += why + "\n"; });
    wav.set_max_data_bytes(1000);
    wav.play(std::vector<std::int16_t>(300, 7));  // 600 bytes
    EXPECT_EQ(failure, "");
    wav.play(std::vector<std::int16_t>(300, 7));  // 200 fit, in whole stereo frames
    wav.play(std::vector<std::int16_t>(300, 7));
  }
  EXPECT_NE(failure.find("4 GiB"), std::string::npos);
  EXPECT_EQ(std::count(failure.begin(), failure.end(), '\n'), 1);
  expect_whole_wav("w.wav");
  EXPECT_EQ(fs::file_size("w.wav"), 44u + 1000u);
}

TEST_F(RunEndingTest, AGameThatCannotStartIsSaidAndFails) {
  dir.write("QZ.GAM", "#!/bin/sh\necho started\n");  // not executable
  const ShellResult r = run_shell(kIntro + " --video=headless --time-limit=60 "
                                  "--keys='5 tap space; 9 tap space; 14 tap space; 20 tap enter' QZ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("cannot start"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("QZ.GAM"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// A frame that does not fit (a file size limit stands in for a full disk):
// one line with the system's reason, the run fails, no partial picture left.
TEST(FramesToAFullDisk, OneLineWithTheReasonAndNoPartialPicture) {
  ScopedWorkDir dir;
  const ShellResult r = run_shell("trap '' XFSZ; ulimit -f 4; exec " + kEnding + " --data=" + QZ_DEMO_DATA +
                                  " --video=headless --frames=fr --time-limit=5 QZ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(": File too large"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("libpng"), std::string::npos) << r.err;
  std::size_t pictures = 0;
  for (const auto& e : fs::directory_iterator(dir.path() / "fr")) {
    ++pictures;
    EXPECT_GT(fs::file_size(e.path()), 100u) << e.path();
  }
  EXPECT_GT(pictures, 0u);  // the small ones before it fit
}

}  // namespace
