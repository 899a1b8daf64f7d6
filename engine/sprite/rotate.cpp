/*
 * Draws straight onto draw_target, either a whole image turned and scaled or a single image column
 * stretched to a height. Rotation works backwards: it walks the screen box column by column and
 * steps a matching position through the source, so the turned picture gets no holes. All angles
 * reduce to one quarter wave of sines at 8192 to the unit, built at compile time, plus a sign for
 * each axis. Source steps are kept as 16-bit fractions, and sizes outside their range are turned
 * down before drawing starts.
 */
#include "engine/sprite/rotate.h"

#include "engine/video/pages.h"
#include "engine/video/primitives.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each Taylor term comes from the one before: n = 1 multiplies x by -x*x / 6, giving -x^3 / 3!.
// Twenty terms are ample for the 0 to 90 degrees asked of it, and plain arithmetic lets it run at
// compile time.
constexpr double sin_series(double x) {
  double term = x, sum = x;
  for (int n = 1; n < 20; ++n) {
    term *= -x * x / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

constexpr std::array<std::uint16_t, 91> build_sine_table() {
  std::array<std::uint16_t, 91> t{};
  // The cast truncates, so adding 0.5 rounds to nearest: 1 degree gives 142.97, stored as 143.
  for (int i = 0; i <= 90; ++i) t[i] = static_cast<std::uint16_t>(8192.0 * sin_series(i * kPi / 180.0) + 0.5);
  return t;
}

constexpr auto kSine = build_sine_table();
static_assert(kSine[0] == 0 && kSine[1] == 143 && kSine[30] == 4096 && kSine[45] == 5793 && kSine[60] == 7094 &&
              kSine[89] == 8191 && kSine[90] == 8192);

std::uint16_t u16(int v) { return static_cast<std::uint16_t>(v); }
// With a factor of at most 64 and a side of at most 1023 the product peaks at 65472, which still
// fits 16 bits; a side of 1024 would wrap to 0. That is where kMaxSide comes from.
int product_shift6(int a, int b) { return u16(a * b) >> 6; }  // 16-bit product, unsigned shift

constexpr int kOne = 8192;  // one source pixel in the step accumulators
constexpr int kMaxSide = 1023;

}  // namespace

const std::array<std::uint16_t, 91> sine_table = kSine;

// Positive angles turn the picture counterclockwise: at 90 degrees the source's right edge comes
// out on top. The return value is the box width even if parts of the box hold no source pixels.
std::int16_t sprite_draw_rotated(std::int16_t x, std::int16_t y, const Image* image, std::uint16_t scale,
                                 std::int16_t angle) {
  if (!image || scale == 0) return 0;
  // The header's size sets the geometry; pixels a short block lacks are not drawn.
  const int W = image_width(*image), H = image_height(*image);
  if (W > kMaxSide || H > kMaxSide) return 0;
  const std::size_t present = image_pixels_present(*image);

  // The remainder keeps the sign of the angle, so -90 stays -90 here and becomes 270 below.
  int a = angle % 360;
  if (a < 0) a += 360;  // the quadrant table has no row for negative angles
  // The table gives magnitudes only; sx carries the sign of the cosine and sy that of the sine.
  // For 120 degrees cosM is sine_table[30] = 4096 with sx = -1, and sinM is sine_table[60] = 7094
  // with sy = 1.
  int cosM, sinM, sx, sy;
  if (a <= 90) {
    cosM = sine_table[90 - a], sinM = sine_table[a], sx = 1, sy = 1;
  } else if (a <= 180) {
    cosM = sine_table[a - 90], sinM = sine_table[180 - a], sx = -1, sy = 1;
  } else if (a <= 270) {
    cosM = sine_table[270 - a], sinM = sine_table[a - 180], sx = -1, sy = -1;
  } else {
    cosM = sine_table[a - 270], sinM = sine_table[360 - a], sx = 1, sy = -1;
  }
  // Cut down to 64ths, so that 8192 becomes 64 and the shift by 6 in product_shift6 cancels it.
  const int cos7 = cosM >> 7, sin7 = sinM >> 7;
  // NW and NH are the sides of the upright box that holds the turned image, still unscaled. A
  // 32x16 image at 90 degrees gives 16 by 32.
  const int NW = u16(product_shift6(cos7, W) + product_shift6(sin7, H));
  const int NH = u16(product_shift6(sin7, W) + product_shift6(cos7, H));
  const int u1 = product_shift6(cos7, NW), u2 = product_shift6(sin7, NH);
  const int u3 = product_shift6(sin7, NW), u4 = product_shift6(cos7, NH);
  // Source position of the box's top left corner, found by turning the box back about the image
  // centre. It often lies outside the image: the 32x16 example at 90 degrees starts at X0 = 32, Y0
  // = 0.
  const int X0 = static_cast<std::int16_t>(W - sx * u1 + sy * u2) / 2;
  const int Y0 = static_cast<std::int16_t>(H - sy * u3 - sx * u4) / 2;
  if (NW * scale > 32767 || NH * scale > 32767) return 0;
  const int BW = (NW * scale) >> 5, BH = (NH * scale) >> 5;
  // Source distance covered by one screen pixel. Scale 32 at 0 degrees gives 8192, one source
  // pixel; scale 64 gives 4096, so each source pixel is used twice.
  const std::uint16_t cos_step = u16((cosM / scale) << 5), sin_step = u16((sinM / scale) << 5);
  const int x0 = x - BW / 2, y0 = y - BH / 2;
  // A small image at a low scale can shrink to nothing: NW = 10 at scale 3 is 30 >> 5 = 0.
  if (BW <= 0) return 0;

  const std::uint8_t* px = image_pixels(*image);
  std::uint16_t P = 0, Q = 0;
  int Xc = X0, Yc = Y0;
  for (int i = 0; i < BW; ++i) {
    int X = Xc, Y = Yc;
    std::uint16_t p = 0, q = 0;
    for (int j = 0; j < BH; ++j) {
      // The box's corners fall outside the turned image, so those positions are skipped and the
      // background stays.
      if (X >= 0 && X < W && Y >= 0 && Y < H && static_cast<std::size_t>(Y * W + X) < present) {
        put_pixel(static_cast<std::int16_t>(x0 + i), static_cast<std::int16_t>(y0 + j), px[Y * W + X]);
      }
      // Going down one screen row moves the source by the sine in X and the cosine in Y. Whole
      // pixels move X and Y; the fraction stays in p and q.
      p = u16(p + sin_step);
      while (p >= kOne) {
        X -= sy;
        p = u16(p - kOne);
      }
      // X only moves one way within a column, so once past the far edge it cannot come back and
      // the rest of the column is empty. The test on Y below rests on the same reasoning.
      if ((sy == 1 && X < 0) || (sy == -1 && X >= W)) break;
      q = u16(q + cos_step);
      while (q >= kOne) {
        Y += sx;
        q = u16(q - kOne);
      }
      if ((sx == 1 && Y >= H) || (sx == -1 && Y < 0)) break;
    }
    // Going one screen column right moves the column's starting point by the cosine in X and the
    // sine in Y, at right angles to the inner walk.
    P = u16(P + cos_step);
    while (P >= kOne) {
      Xc += sx;
      P = u16(P - kOne);
    }
    Q = u16(Q + sin_step);
    while (Q >= kOne) {
      Yc += sy;
      Q = u16(Q - kOne);
    }
  }
  return static_cast<std::int16_t>(BW);
}

void sprite_column_stretch(std::int16_t x, std::int16_t y, const Image* image, std::int16_t column,
                           std::int16_t count) {
  if (!image || count <= 0) return;
  const int W = image_width(*image), H = image_height(*image);
  const std::size_t present = image_pixels_present(*image);
  if (column < 0 || column >= W || x < 0 || x >= kScreenWidth) return;
  const std::uint8_t* px = image_pixels(*image);
  for (int i = 0; i < count; ++i) {
    const int ty = y + i;
    if (ty < 0 || ty >= kScreenHeight) continue;
    // Nearest source row for this screen row: with H = 16 and count = 32, i = 5 gives 80 / 32 =
    // row 2. The rows are counted from y even when the top is off the screen, so clipping does not
    // shift the picture.
    const int row = static_cast<std::int16_t>(H * i) / count;
    if (row < 0 || row >= H) continue;  // the 16-bit product overflowed
    if (static_cast<std::size_t>(row * W + column) >= present) continue;  // past a short block
    draw_target->pixels[ty * kScreenWidth + x] = px[row * W + column];
  }
}
