// What a recording costs: one picture scaled to 1440x1080 (RGB and YUV), the recorder fed
// a second of moving picture and sound per container (its thread's time
// split into scaling, encoding and writing), and the whole intro recorded
// against its 76.4 s (next to BM_WholeIntroHeadless, the run alone).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/video/pcx.h"
#include "host/sinks/picture_scaler.h"
#include "host/sinks/video_recorder.h"

namespace {

const std::string kData = QZ_DEMO_DATA;
const std::string kIntro = QZ_INTRO;

// The space picture in grey levels, as 0xFFRRGGBB.
std::vector<std::uint32_t> test_picture() {
  std::vector<std::uint32_t> rgb(320 * 200, 0xFF000000u);
  if (ImagePtr pic = load_pcx((kData + "/SPACE.PCX").c_str())) {
    const std::uint8_t* p = image_pixels(*pic);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = 0xFF000000u | p[i] * 0x010101u;
  }
  return rgb;
}

// The picture and the picture rolled up a row, in turns: every row changes,
// as while the space picture scrolls.
std::vector<std::uint32_t> rolled(const std::vector<std::uint32_t>& p) {
  std::vector<std::uint32_t> r(p.begin() + 320, p.end());
  r.insert(r.end(), p.begin(), p.begin() + 320);
  return r;
}

void BM_ScalePicture(benchmark::State& state) {
  const std::vector<std::uint32_t> src[2] = {test_picture(), rolled(test_picture())};
  vpc::PictureScaler scaler(320, 200, 1440, 1080);
  std::vector<std::uint32_t> out(1440 * 1080);
  int turn = 0;
  for (auto _ : state) {
    scaler.scale(src[turn ^= 1].data(), out.data(), 1440);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScalePicture)->Unit(benchmark::kMicrosecond)->Repetitions(3);

// The same into 4:2:0 YUV, as the .mp4 and .webm codecs take it.
void BM_ScalePictureYuv(benchmark::State& state) {
  const std::vector<std::uint32_t> src[2] = {test_picture(), rolled(test_picture())};
  vpc::PictureScaler scaler(320, 200, 1440, 1080);
  std::vector<std::uint8_t> y(1440 * 1080), cb(y.size() / 4), cr(y.size() / 4);
  int turn = 0;
  for (auto _ : state) {
    scaler.scale_yuv420(src[turn ^= 1].data(), {{y.data(), cb.data(), cr.data()}, {1440, 720, 720}});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScalePictureYuv)->Unit(benchmark::kMicrosecond)->Repetitions(3);

// 70 pictures scrolling a line a refresh, with a second of sound.
void BM_RecordOneSecond(benchmark::State& state, const char* file) {
  const std::vector<std::uint32_t> still = test_picture();
  std::vector<std::uint32_t> frame(still.size());
  const std::vector<std::int16_t> sound(48000 * 2 / 70, 1000);
  vpc::RecordStats sum;
  for (auto _ : state) {
    vpc::VideoRecorder recorder({std::string("/tmp/qz-bench-") + file, 1440, 1080});
    for (int i = 0; i < 70; ++i) {
      for (int y = 0; y < 200; ++y) std::copy_n(&still[((y + i) % 200) * 320], 320, &frame[y * 320]);
      recorder.add_frame(frame.data(), i * vpc::kSecond / 70);
      recorder.add_sound(sound.data(), sound.size() / 2, 48000, 0);
    }
    if (const auto problem = recorder.finish(vpc::kSecond)) state.SkipWithError(problem->c_str());
    const vpc::RecordStats s = recorder.stats();
    sum.scaling += s.scaling;
    sum.video_encoding += s.video_encoding;
    sum.audio_encoding += s.audio_encoding;
    sum.writing += s.writing;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["scaling_s"] = sum.scaling / n;
  state.counters["video_s"] = sum.video_encoding / n;
  state.counters["audio_s"] = sum.audio_encoding / n;
  state.counters["writing_s"] = sum.writing / n;
  std::remove((std::string("/tmp/qz-bench-") + file).c_str());
}
BENCHMARK_CAPTURE(BM_RecordOneSecond, mkv, "second.mkv")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK_CAPTURE(BM_RecordOneSecond, mp4, "second.mp4")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK_CAPTURE(BM_RecordOneSecond, webm, "second.webm")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// The whole intro with no key recorded to the default container.
void BM_WholeIntroRecorded(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::string cmd = kIntro + " --video=headless --data=" + kData +
                            " --record=/tmp/qz-bench-intro.mkv QZ >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("intro failed");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["realtime_factor"] = 76.4 / wall;
  }
  std::remove("/tmp/qz-bench-intro.mkv");
}
BENCHMARK(BM_WholeIntroRecorded)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
