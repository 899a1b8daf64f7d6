// Every way a run ends leaves its outputs whole: signals, a reader gone
// from standard output, a WAV file at the size its header can count, a
// game that cannot be started; and a run that is killed leaves them
// readable up to a second before its end.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "host/audio/audio_output.h"
#include "host/sinks/captions/caption_file.h"
#include "host/sinks/vgm_log.h"
#include "host/sinks/wav_file.h"
#include "tests/support.h"
#include "tools/lib/png_io.h"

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

// The header says where the file ends, which it does with the end
// command; its commands are the VGM format's, from the data offset on,
// and take the samples the header counts.
void expect_whole_vgm(const std::string& vgm) {
  ASSERT_GE(vgm.size(), 0x81u);
  EXPECT_EQ(vgm.substr(0, 4), "Vgm ");
  EXPECT_EQ(le32(vgm, 0x04) + 4, vgm.size());
  std::size_t i = 0x34 + le32(vgm, 0x34);
  std::uint64_t samples = 0;
  while (i < vgm.size() && static_cast<unsigned char>(vgm[i]) != 0x66) {
    const auto c = static_cast<unsigned char>(vgm[i]);
    if (c == 0x5A) {
      i += 3;
    } else if (c == 0x61) {
      samples += static_cast<unsigned char>(vgm[i + 1]) | static_cast<unsigned char>(vgm[i + 2]) << 8;
      i += 3;
    } else if (c == 0x62 || c == 0x63 || (c & 0xF0) == 0x70) {
      samples += c == 0x62 ? 735 : c == 0x63 ? 882 : (c & 0x0F) + 1;
      ++i;
    } else {
      ADD_FAILURE() << "command " << int(c) << " at " << i;
      return;
    }
  }
  EXPECT_EQ(i, vgm.size() - 1);  // the end command, last
  EXPECT_EQ(le32(vgm, 0x18), samples);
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

// SIGKILL (or a power cut) gives no shutdown: what is on the disk then
// must already be whole. The kill comes once the hash log shows 250
// refreshes (3.6 s); each output holds at least everything up to a second
// before that.
TEST_F(RunEndingTest, AKilledRunLeavesEachOutputReadableUpToASecondBeforeTheKill) {
  constexpr int kRefreshes = 250;
  const ShellResult r = run_shell(kIntro + " --video=headless --clock=real --data=" QZ_DEMO_DATA
                                  " --audio=wav:" + (dir.path() / "s.wav").string() + " --hash-log=" +
                                  (dir.path() / "h.log").string() + " --opl-log=" + (dir.path() / "o.vgm").string() +
                                  " --frames=" + (dir.path() / "f").string() +
                                  " --frame-every=7 --captions=" + (dir.path() / "c.vtt").string() + " QZ & "
                                  "for i in $(seq 600); do [ \"$(cat h.log 2>/dev/null | wc -l)\" -ge " +
                                  std::to_string(kRefreshes) + " ] && break; sleep 0.05; done; kill -KILL $!; wait $!");
  ASSERT_EQ(r.status, 128 + 9) << r.err;

  // The hash log: whole lines only, at least those seen before the kill.
  const std::string log = slurp("h.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  std::istringstream lines(log);
  const std::regex whole(R"((\d+) (\d+) [0-9a-f]{16})");
  std::string line;
  int n = 0;
  double seen_at = 0;  // seconds: the refresh the kill waited for
  while (std::getline(lines, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, whole)) << "line " << n << ": " << line;
    if (n == kRefreshes - 1) seen_at = std::stod(m[2]) / 1e6;
    ++n;
  }
  ASSERT_GE(n, kRefreshes);

  // The WAV: its header counts at least the sound up to a second before,
  // and the file holds what it counts.
  const std::string wav = slurp("s.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  const std::uint32_t data = le32(wav, 40);
  EXPECT_EQ(le32(wav, 4), 36 + data);
  EXPECT_GE(wav.size(), 44u + data);
  EXPECT_GE(data / 4.0 / 48000, seen_at - 1);

  // The register log: a whole VGM file, its header counting the commands
  // up to a second before (the intro's music writes the card all along).
  const std::string vgm = slurp("o.vgm");
  expect_whole_vgm(vgm);
  EXPECT_GE(le32(vgm, 0x18) / 44100.0, seen_at - 1);

  // The frames: every picture by its name whole, up to a second before.
  int last = -1;
  for (const auto& e : fs::directory_iterator("f")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".png") continue;
    const auto picture = qz::read_rgba_png(e.path().string(), qz::kScreenPicture);
    EXPECT_TRUE(picture) << name << ": " << picture.why();
    last = std::max(last, std::stoi(name.substr(6, 6)));
  }
  EXPECT_GE(last, kRefreshes - 1 - 70 - 7);

  // The captions: whole cues, each written as it ended (a cue lasts at
  // most 2 s), so the last ends at most 2 s and a refresh before.
  const std::string vtt = slurp("c.vtt");
  ASSERT_EQ(vtt.rfind("WEBVTT\n\n", 0), 0u) << vtt;
  EXPECT_EQ(vtt.substr(vtt.size() - 2), "\n\n");
  const std::size_t arrow = vtt.rfind(" --> ");
  ASSERT_NE(arrow, std::string::npos);
  const double end = std::stod(vtt.substr(arrow + 5 + 6, 6));  // 00:00:SS.mmm
  EXPECT_GE(end, seen_at - 2.1);
}

// The game starts as the user's shell would have started it: no signal
// ignored but those the shell ignored for us (SIGPIPE, which the run
// ignores, is not), none blocked, and no descriptor of ours open, whatever
// outputs the run had.
// The stand-in's report with what differs from run to run taken out: the
// inode of a pipe, and the C library's own signals (32 up to SIGRTMIN),
// which no program may set (it handles them itself).
std::string comparable(std::string report) {
  report = std::regex_replace(report, std::regex(R"(pipe:\[\d+\])"), "pipe");
  std::smatch m;
  if (std::regex_search(report, m, std::regex(R"(SigIgn:\t([0-9a-f]+))"))) {
    std::uint64_t ignored = std::stoull(m[1], nullptr, 16);
    for (int sig = 32; sig < SIGRTMIN; ++sig) ignored &= ~(1ull << (sig - 1));
    report.replace(m.position(1), m.length(1), std::to_string(ignored));
  }
  return report;
}

TEST_F(RunEndingTest, TheGameStartsWithTheShellsSignalsAndNoDescriptorOfOurs) {
  dir.write("QZ.GAM",
            "#!/bin/sh\n"
            "{ grep -E '^Sig(Ign|Blk)' /proc/self/status; ls -l /proc/self/fd | grep -v ' -> /proc/' | "
            "sed 's/.* \\([0-9]* -> \\)/\\1/'; } > \"$OUT\"\n");
  fs::permissions("QZ.GAM", fs::perms::owner_all);
  for (const std::string shell_ignores : {"", "HUP INT"}) {
    SCOPED_TRACE("ignored by the shell: " + shell_ignores);
    const std::string trap = shell_ignores.empty() ? "" : "trap '' " + shell_ignores + "; ";
    const ShellResult direct = run_shell("( " + trap + "OUT=direct.txt ./QZ.GAM QZ )");
    ASSERT_EQ(direct.status, 0) << direct.err;
    const ShellResult r = run_shell("( " + trap + "OUT=chained.txt " + kIntro +
                                    " --video=headless --time-limit=60 --hash-log=h.log --audio=wav:s.wav --frames=f "
                                    "--record=r.mkv --record-size=320x240 "
                                    "--keys='5 tap space; 9 tap space; 14 tap space; 20 tap enter' QZ )");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string chained = slurp("chained.txt");
    EXPECT_NE(chained.find("SigBlk:\t0000000000000000"), std::string::npos) << chained;
    EXPECT_EQ(comparable(chained), comparable(slurp("direct.txt")));
  }
}

// The frames folder is made before the run, with the folders missing
// above it: one that cannot be made is said before anything starts (as
// root, a folder under /proc passes every other check); a run that writes
// no frame leaves none of what it made behind, and a folder that was there
// stays.
TEST_F(RunEndingTest, TheFramesFolderIsMadeBeforeTheRunAndTakenAwayIfNoFrameCame) {
  const ShellResult proc = run_shell(kIntro + " --video=headless --hash-log=h.log --frames=/proc/qz-frames/x QZ");
  EXPECT_EQ(proc.status, 2);
  EXPECT_NE(proc.err.find("--frames"), std::string::npos) << proc.err;
  EXPECT_EQ(std::count(proc.err.begin(), proc.err.end(), '\n'), 1) << proc.err;
  EXPECT_FALSE(fs::exists("h.log"));

  fs::create_directory("empty");  // no QZ.FNT: the run ends before its first frame
  fs::create_directory("there");
  for (const char* frames : {"made/a/b", "there/c"}) {
    const ShellResult r = run_shell(kIntro + " --video=headless --data=empty --frames=" + frames + " QZ");
    EXPECT_EQ(r.status, 1) << r.err;
  }
  EXPECT_FALSE(fs::exists("made"));
  EXPECT_FALSE(fs::exists("there/c"));
  EXPECT_TRUE(fs::is_directory("there"));

  const ShellResult r = run_shell(kIntro + " --video=headless --time-limit=1 --frames=made/a/b QZ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::is_empty("made/a/b"));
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

// A full disk (a file size limit stands in for it) in the middle of a
// line, a second's register writes or a block of sound: one line with the
// system's reason, and the file whole up to its last whole line, second
// or sample.
TEST(OutputsToAFullDisk, EndWholeWithTheReasonSaid) {
  ScopedWorkDir dir;
  const std::pair<const char*, const char*> outputs[] = {
      {"--hash-log=", "h.log"}, {"--opl-log=", "o.vgm"}, {"--audio=wav:", "s.wav"}};
  for (const auto& [option, file] : outputs) {
    SCOPED_TRACE(file);
    const ShellResult r = run_shell("ulimit -f 8; exec " + kIntro + " --data=" + QZ_DEMO_DATA +
                                    " --video=headless --time-limit=60 " + option + file + " QZ");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("cannot write " + (dir.path() / file).string() + ": File too large"), std::string::npos)
        << r.err;
  }
  const std::string log = slurp("h.log");
  EXPECT_GT(log.size(), 3000u);  // near the limit (4096 bytes: 8 of the shell's 512-byte blocks)
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  std::istringstream lines(log);
  const std::regex whole_line(R"(\d+ \d+ [0-9a-f]{16})");
  for (std::string line; std::getline(lines, line);) EXPECT_TRUE(std::regex_match(line, whole_line)) << line;
  const std::string vgm = slurp("o.vgm");
  EXPECT_GT(vgm.size(), 3000u);
  expect_whole_vgm(vgm);
  EXPECT_GT(fs::file_size("s.wav"), 3000u);
  expect_whole_wav("s.wav");
}

// A device that takes nothing (/dev/full): each sink's write says the
// system's reason, its failure is told once, and what ends the file
// (finish, end_file, close) answers that failure again, so a caller that
// looks only there cannot take a failed file for a written one.
TEST(OutputsToAFullDevice, TellTheReasonOnceAndTheEndAnswersItAgain) {
  const std::string expected = std::string("cannot write /dev/full: ") + std::strerror(ENOSPC);
  std::vector<std::string> told;
  const vpc::OutputFailure tell = [&told](const std::string& why) { told.push_back(why); };
  struct Case {
    const char* sink;
    std::function<vpc::Problem()> write_then_end;
  };
  const Case cases[] = {
      {"wav",
       [&] {
         vpc::WavOutput wav("/dev/full", 48000, tell);
         const std::vector<std::int16_t> second(2 * 48000, 1000);  // more than the stream's buffer holds
         EXPECT_EQ(wav.play(second), expected);
         wav.play(second);
         return wav.finish();
       }},
      {"vgm",
       [&] {
         vpc::VgmLog log("/dev/full", tell);
         for (int i = 0; i < 100; ++i) log.write(i * vpc::kSecond / 20, 0xB0, static_cast<std::uint8_t>(i));
         return log.end_file(5 * vpc::kSecond);
       }},
      {"captions",
       [&] {
         vpc::CaptionFile file("/dev/full", vpc::CaptionFormat::webvtt);
         const vpc::Problem first = file.add(0, vpc::kSecond, {"a"});
         if (first) tell(*first);
         EXPECT_EQ(file.add(vpc::kSecond, 2 * vpc::kSecond, {"b"}), first);
         return file.close();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sink);
    told.clear();
    EXPECT_EQ(c.write_then_end(), expected);
    EXPECT_EQ(told, std::vector<std::string>{expected});
  }
}

// Every output a run writes as it goes, to a device that takes nothing:
// one line with the system's reason, and the run fails.
TEST(OutputsToAFullDevice, FailTheRunInOneLine) {
  ScopedWorkDir dir;
  for (const char* name : {"full.wav", "full.log", "full.vgm", "full.vtt"}) fs::create_symlink("/dev/full", name);
  for (const char* option : {"--audio=wav:full.wav", "--hash-log=full.log", "--opl-log=full.vgm", "--captions=full.vtt"}) {
    SCOPED_TRACE(option);
    const ShellResult r = run_shell(kIntro + " --data=" + QZ_DEMO_DATA + " --video=headless --time-limit=3 " +
                                    option + " QZ");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(std::string(": ") + std::strerror(ENOSPC)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("full."), std::string::npos) << r.err;
  }
}

// A frame that does not fit (a file size limit stands in for a full disk):
// one line with the system's reason, the run fails, no partial picture left.
TEST(FramesToAFullDisk, OneLineWithTheReasonAndNoPartialPicture) {
  ScopedWorkDir dir;
  const ShellResult r = run_shell("ulimit -f 4; exec " + kEnding + " --data=" + QZ_DEMO_DATA +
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
