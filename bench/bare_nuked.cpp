// The floor for the real clock's cost: AdPlug's Nuked emulator alone,
// generating at the chip's own rate (49716 Hz), woken 70 times a second
// on the wall clock to render up to it, writing its samples to a file, as
// the simplest player would. The register stream is a VGM file (the
// programs' --opl-log writes one), so both sides play the same writes.
//
//   bare_nuked STREAM.vgm OUT.raw SECONDS
#include <adplug/nemuopl.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kRate = 49716;
constexpr double kRefreshHz = 25175000.0 / (800 * 449);

struct Write {
  std::int64_t sample;  // at 44100 a second
  std::uint8_t reg, value;
};

// The YM3812 writes and the waits, from the format's layout.
std::vector<Write> read_vgm(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
  std::vector<Write> out;
  if (b.size() < 0x40) return out;
  const std::uint32_t offset = b[0x34] | b[0x35] << 8 | b[0x36] << 16 | std::uint32_t(b[0x37]) << 24;
  std::int64_t at = 0;
  for (std::size_t i = 0x34 + offset; i < b.size();) {
    const std::uint8_t c = b[i];
    if (c == 0x5A && i + 2 < b.size()) {
      out.push_back({at, b[i + 1], b[i + 2]});
      i += 3;
    } else if (c == 0x61 && i + 2 < b.size()) {
      at += b[i + 1] | b[i + 2] << 8;
      i += 3;
    } else if (c == 0x62 || c == 0x63) {
      at += c == 0x62 ? 735 : 882;
      ++i;
    } else if ((c & 0xF0) == 0x70) {
      at += (c & 0x0F) + 1;
      ++i;
    } else {
      break;
    }
  }
  return out;
}

void sleep_until(const timespec& start, double seconds) {
  timespec t = start;
  const auto ns = static_cast<long long>(seconds * 1e9);
  t.tv_sec += static_cast<time_t>(ns / 1000000000);
  t.tv_nsec += static_cast<long>(ns % 1000000000);
  if (t.tv_nsec >= 1000000000) {
    t.tv_nsec -= 1000000000;
    ++t.tv_sec;
  }
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bare_nuked STREAM.vgm OUT.raw SECONDS\n");
    return 2;
  }
  const std::vector<Write> writes = read_vgm(argv[1]);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  const double seconds = std::atof(argv[3]);
  CNemuopl opl(kRate);
  opl.init();
  std::vector<std::int16_t> buf(2 * kRate);
  std::size_t next = 0;
  std::int64_t done = 0;  // frames rendered
  const auto render_to = [&](std::int64_t frame) {
    while (done < frame) {
      const int n = static_cast<int>(std::min<std::int64_t>(frame - done, kRate));
      opl.update(buf.data(), n);
      std::fwrite(buf.data(), sizeof(std::int16_t), 2 * static_cast<std::size_t>(n), out);
      done += n;
    }
  };
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long k = 1; k / kRefreshHz <= seconds; ++k) {
    const double t = k / kRefreshHz;
    sleep_until(start, t);
    for (; next < writes.size() && writes[next].sample <= static_cast<std::int64_t>(t * 44100); ++next) {
      render_to(writes[next].sample * kRate / 44100);
      opl.write(writes[next].reg, writes[next].value);
    }
    render_to(static_cast<std::int64_t>(t * kRate));
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
