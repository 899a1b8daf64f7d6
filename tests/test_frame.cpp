// The window's own scaler on the software path, and what makes a refresh new.
#include <gtest/gtest.h>

#include <vector>

#include "host/video/frame.h"
#include "host/video/screen_change.h"
#include "pc/core/core.h"
#include "pc/devices/vga.h"

namespace {

struct ScaleCase {
  int w, h, out_w, out_h;
};

class ScaleNearest : public ::testing::TestWithParam<ScaleCase> {};

// Every output pixel is the input pixel under its left-top corner, and
// nothing is written past a row's width into the stride's padding.
TEST_P(ScaleNearest, EachPixelComesFromUnderItsCorner) {
  const ScaleCase c = GetParam();
  std::vector<std::uint32_t> in(static_cast<std::size_t>(c.w) * c.h);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint32_t>(i * 2654435761u);
  const int stride = c.out_w + 3;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(stride) * c.out_h, 0xDEADBEEF);
  vpc::scale_nearest(in.data(), c.w, c.h, out.data(), c.out_w, c.out_h, stride);
  for (int y = 0; y < c.out_h; ++y) {
    for (int x = 0; x < stride; ++x) {
      const std::uint32_t want = x < c.out_w ? in[(y * c.h / c.out_h) * c.w + x * c.w / c.out_w] : 0xDEADBEEF;
      ASSERT_EQ(out[y * stride + x], want) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaleNearest,
                         ::testing::Values(ScaleCase{320, 200, 960, 720},   // scale 3, 4:3: rows 3 or 4 times
                                           ScaleCase{320, 200, 320, 240},   // scale 1: one row in five twice
                                           ScaleCase{320, 200, 1366, 1024}, // a window of any size
                                           ScaleCase{3, 2, 1, 1}, ScaleCase{1, 1, 5, 3}));

}  // namespace

// A refresh is new when any byte of the picture or the DAC differs from
// the last one seen, the first and the last of each too, or the mode; the
// same screen again is not.
TEST(ScreenChange, AnyByteOfThePictureOrTheDacOrTheModeMakesARefreshNew) {
  vpc::Core core;
  vpc::Vga vga(core);
  vga.mode = vpc::VideoMode::graphics;
  vpc::ScreenChange change;
  EXPECT_TRUE(change.changed(vga));  // the first
  EXPECT_FALSE(change.changed(vga));
  const std::size_t last_pixel = vpc::kScreenPixels - 1, last_dac = vga.dac.size() - 1;
  for (const auto& [what, byte] : {std::pair{"the first pixel", &vga.window[0]}, {"a middle pixel", &vga.window[32007]},
                                   {"the last pixel", &vga.window[last_pixel]}, {"the first DAC byte", &vga.dac[0]},
                                   {"the last DAC byte", &vga.dac[last_dac]}}) {
    SCOPED_TRACE(what);
    ++*byte;
    EXPECT_TRUE(change.changed(vga));
    EXPECT_FALSE(change.changed(vga));
  }
  vga.mode = vpc::VideoMode::text;
  EXPECT_TRUE(change.changed(vga));
  EXPECT_FALSE(change.changed(vga));
}
