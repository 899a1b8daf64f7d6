// --opl-log: the FM card's register writes as a VGM file, read back by
// AdPlug's own VGM player and against the format's published layout.
#include <adplug/fprovide.h>
#include <adplug/opl.h>
#include <adplug/vgm.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pc/machine.h"
#include "host/sinks/vgm_log.h"
#include "tests/support.h"

namespace {

using vpc::kSecond;
using vpc::OplRegisterWrite;
using vpc::Time;

struct HeardWrite {
  std::int64_t sample;  // at 44100 a second
  int reg, value;
  bool operator==(const HeardWrite&) const = default;
};

// A chip that only listens.
class ListeningOpl : public Copl {
 public:
  void write(int reg, int val) override { heard.push_back({now, reg, val}); }
  void init() override {}
  std::int64_t now = 0;
  std::vector<HeardWrite> heard;
};

// What AdPlug's VGM player writes to the chip, and when (its refresh rate
// says how long each wait lasts).
struct Played {
  bool loaded = false;
  std::vector<HeardWrite> writes;
  std::int64_t samples = 0;
};

Played play_with_adplug(const std::string& path) {
  ListeningOpl opl;
  CvgmPlayer player(&opl);
  CProvider_Filesystem files;
  Played p;
  p.loaded = player.load(path, files);
  if (!p.loaded) return p;
  opl.heard.clear();  // the player's own reset of the chip
  for (int guard = 0; guard < 10000000; ++guard) {
    const bool more = player.update();
    opl.now += std::llround(44100.0 / player.getrefresh());
    if (!more) break;
  }
  p.writes = opl.heard;
  p.samples = opl.now;
  return p;
}

std::vector<std::uint8_t> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// The command stream as the format describes it: 0x5A aa dd a YM3812
// write, 0x61 nn nn a wait of n samples, 0x62 735, 0x63 882, 0x7n n+1,
// 0x66 the end.
struct Parsed {
  std::vector<HeardWrite> writes;
  std::int64_t samples = 0;
  bool ended = false;
  std::size_t end_at = 0;
};

Parsed parse(const std::vector<std::uint8_t>& b) {
  Parsed p;
  std::size_t i = 0x34 + u32(b, 0x34);
  while (i < b.size()) {
    const std::uint8_t c = b[i];
    if (c == 0x5A && i + 2 < b.size()) {
      p.writes.push_back({p.samples, b[i + 1], b[i + 2]});
      i += 3;
    } else if (c == 0x61 && i + 2 < b.size()) {
      p.samples += b[i + 1] | b[i + 2] << 8;
      i += 3;
    } else if (c == 0x62 || c == 0x63) {
      p.samples += c == 0x62 ? 735 : 882;
      ++i;
    } else if ((c & 0xF0) == 0x70) {
      p.samples += (c & 0x0F) + 1;
      ++i;
    } else {
      p.ended = c == 0x66;
      p.end_at = i;
      break;
    }
  }
  return p;
}

std::int64_t sample_of(Time t) { return static_cast<std::int64_t>(static_cast<__int128>(t) * 44100 / kSecond); }

// Writes at moments that need each kind of wait: none between two at one
// instant, a few samples, exactly 735 and 882, more than 65535, and a
// fraction of a sample.
const std::vector<OplRegisterWrite> kWrites = {
    {0, 0x01, 0x20},
    {0, 0x20, 0x01},
    {3 * kSecond / 44100, 0x40, 0x10},
    {(3 + 735) * kSecond / 44100, 0x60, 0xF0},
    {(3 + 735 + 882) * kSecond / 44100, 0x80, 0x77},
    {(3 + 735 + 882) * kSecond / 44100 + kSecond / 88200, 0xA0, 0x98},
    {2 * kSecond + 7 * kSecond / 10, 0xB0, 0x31},
    {3 * kSecond, 0xB0, 0x11},
};
constexpr Time kEnd = 3 * kSecond + kSecond / 2;

std::vector<HeardWrite> expected_writes() {
  std::vector<HeardWrite> out;
  for (const OplRegisterWrite& w : kWrites) out.push_back({sample_of(w.t), w.reg, w.value});
  return out;
}

TEST(OplLog, HeaderSaysVersionChipAndLengthAsTheFormatDescribes) {
  const std::vector<std::uint8_t> b = vpc::vgm_file(kWrites, kEnd);
  ASSERT_GE(b.size(), 0x80u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "Vgm ");
  EXPECT_EQ(u32(b, 0x04), b.size() - 4);   // end of file, relative
  EXPECT_GE(u32(b, 0x08), 0x151u);          // version, BCD
  EXPECT_EQ(u32(b, 0x0C), 0u);              // no SN76489
  EXPECT_EQ(u32(b, 0x14), 0u);              // no GD3 tag
  EXPECT_EQ(u32(b, 0x18), 3u * 44100 + 22050);  // every sample of the run
  EXPECT_EQ(u32(b, 0x1C), 0u);              // no loop
  EXPECT_EQ(u32(b, 0x50), 3579545u);        // YM3812
  EXPECT_GE(0x34 + u32(b, 0x34), 0x80u);    // the data after the 1.51 header
  const Parsed p = parse(b);
  EXPECT_TRUE(p.ended);
  EXPECT_EQ(p.end_at, b.size() - 1);
  EXPECT_EQ(p.writes, expected_writes());
  EXPECT_EQ(p.samples, 3 * 44100 + 22050);
}

// AdPlug plays at its refresh rate (a float) and passes over the
// shortest waits, so its clock is only close for sparse writes (`slack`
// samples: 0 takes no time from it); the writes it hears are exact.
void expect_heard_like(const std::vector<HeardWrite>& heard, const std::vector<HeardWrite>& written, double slack) {
  ASSERT_EQ(heard.size(), written.size());
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].reg, written[i].reg) << i;
    EXPECT_EQ(heard[i].value, written[i].value) << i;
    if (slack > 0) {
      EXPECT_NEAR(double(heard[i].sample), double(written[i].sample), slack) << i;
    }
  }
}

TEST(OplLog, AdplugsPlayerHearsTheWritesInOrderAtTheirTimes) {
  ScopedWorkDir dir;
  const std::string path = (dir.path() / "log.vgm").string();
  vpc::VgmLog log(path);
  for (const OplRegisterWrite& w : kWrites) log.write(w.t, w.reg, w.value);
  ASSERT_EQ(log.end_file(kEnd), std::nullopt);
  const Played p = play_with_adplug(path);
  ASSERT_TRUE(p.loaded);
  expect_heard_like(p.writes, expected_writes(), 64);
  EXPECT_NEAR(double(p.samples), 3 * 44100 + 22050, 64);
}

// Written as the writes come (a second of them at a time), plain or
// gzipped, the file ends as the whole stream made at once.
TEST(OplLog, AFileWrittenAsItGoesEndsAsTheWholeStream) {
  ScopedWorkDir dir;
  for (const char* name : {"log.vgm", "log.vgz"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir.path() / name).string();
    vpc::VgmLog log(path);
    for (const OplRegisterWrite& w : kWrites) log.write(w.t, w.reg, w.value);
    ASSERT_EQ(log.end_file(kEnd), std::nullopt);
    gzFile f = gzopen(path.c_str(), "rb");  // reads a plain file as it stands
    ASSERT_NE(f, nullptr);
    std::vector<std::uint8_t> plain(1 << 16);
    const int n = gzread(f, plain.data(), static_cast<unsigned>(plain.size()));
    gzclose(f);
    plain.resize(static_cast<std::size_t>(std::max(n, 0)));
    EXPECT_EQ(plain, vpc::vgm_file(kWrites, kEnd));
  }
}

// The machine's host hears every register write the card received.
class WriteListener : public vpc::Host {
 public:
  void opl_written(Time t, std::uint8_t reg, std::uint8_t value) override { seen.push_back({t, reg, value}); }
  std::vector<OplRegisterWrite> seen;
};

TEST(OplLog, TheHostHearsEveryRegisterWriteWithItsTime) {
  vpc::Machine m;
  WriteListener host;
  vpc::ProgramRun run(m, &host);
  m.set_opl_card(true);
  std::vector<OplRegisterWrite>& seen = host.seen;
  const std::pair<int, int> writes[] = {{0x04, 0x60}, {0x04, 0x80}, {0x02, 0xFF}, {0xB0, 0x2A}};
  std::vector<std::pair<int, int>> expected;
  for (auto [reg, value] : writes) {
    m.out(0x388, static_cast<std::uint8_t>(reg));
    m.out(0x389, static_cast<std::uint8_t>(value));
    expected.push_back({reg, value});
  }
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].reg, expected[i].first);
    EXPECT_EQ(seen[i].value, expected[i].second);
    if (i > 0) {
      EXPECT_GT(seen[i].t, seen[i - 1].t);  // each port access takes time
    }
  }
}

class OplLogRun : public ::testing::Test {
 protected:
  int run(const std::string& args, std::string* err = nullptr) {
    const std::string cmd = std::string(QZ_INTRO_BIN) + " --video=headless --data=" QZ_DEMO_DATA " " + args +
                            " QZ >/dev/null 2>" + at("stderr.txt");
    const int st = std::system(cmd.c_str());
    if (err) {
      const auto bytes = slurp(at("stderr.txt"));
      *err = std::string(bytes.begin(), bytes.end());
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string at(const std::string& name) const { return (dir.path() / name).string(); }
  ScopedWorkDir dir;
};

TEST_F(OplLogRun, TheIntrosMusicLogsTheSameBytesEachRunAndAdplugPlaysIt) {
  std::string err;
  ASSERT_EQ(run("--time-limit=6 --opl-log=" + at("a.vgm"), &err), 0) << err;
  std::filesystem::create_directory(at("sub"));
  ASSERT_EQ(run("--time-limit=6 --audio=wav:" + at("run.wav") + " --opl-log=" + at("sub/b.vgm"), &err), 0) << err;
  const std::vector<std::uint8_t> a = slurp(at("a.vgm"));
  ASSERT_GT(a.size(), 0x80u);
  EXPECT_EQ(a, slurp(at("sub/b.vgm")));  // the same with a sound output beside it
  EXPECT_GE(u32(a, 0x18), 6u * 44100);   // the run's whole length (it ends at the refresh after the limit)
  EXPECT_LE(u32(a, 0x18), 6u * 44100 + 44100 / 35);
  const Parsed p = parse(a);
  EXPECT_TRUE(p.ended);
  EXPECT_GT(p.writes.size(), 100u);  // the card's detection and the song's first notes
  const Played played = play_with_adplug(at("a.vgm"));
  ASSERT_TRUE(played.loaded);
  expect_heard_like(played.writes, p.writes, 0);  // dense: the times from the parse above
}

TEST_F(OplLogRun, AWrongNameOrPlaceIsAUsageErrorBeforeTheRun) {
  dir.write("plain", "a file, not a folder");
  for (const std::string& bad : {at("log.txt"), at("plain/log.vgm")}) {
    SCOPED_TRACE(bad);
    std::string err;
    EXPECT_EQ(run("--time-limit=1 --opl-log=" + bad, &err), 2);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("--opl-log"), std::string::npos) << err;
  }
}

}  // namespace
