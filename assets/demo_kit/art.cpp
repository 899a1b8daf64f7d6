/*
 * Paints pictures and sprites as one palette index per pixel, picking shades from the ranges that
 * make_palette fills, so the two must change together. Full pictures are built back to front on a
 * zeroed buffer: sky or nebula first, then stars, planets and scenery, with later steps
 * overwriting earlier ones. Sprites leave index 0 where nothing is drawn, and some steps here test
 * for it to find empty pixels. Randomness comes from hashing coordinates with a fixed seed, so
 * nothing is shared between calls and they may run in any order.
 */
#include "assets/demo_kit/art.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr double kPi = 3.14159265358979323846;

void rgb(Palette8& p, int i, double r, double g, double b) {
  p[i * 3] = static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
  p[i * 3 + 1] = static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
  p[i * 3 + 2] = static_cast<std::uint8_t>(std::clamp(b, 0.0, 255.0));
}

// Both end colours are included: with n = 16, entry i lies i/15 of the way from a to b. A single
// entry takes a, which avoids dividing by zero.
void ramp(Palette8& p, int first, int n, std::array<double, 3> a, std::array<double, 3> b) {
  for (int i = 0; i < n; ++i) {
    const double t = n > 1 ? double(i) / (n - 1) : 0;
    rgb(p, first + i, a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t);
  }
}

// A deterministic hash-based noise: the same picture on every build.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
double noise01(int x, int y, std::uint32_t seed) { return (hash(x, y, seed) & 0xFFFF) / 65535.0; }

// Smooth value noise, periodic in x and y with the given periods.
double smooth(double x, double y, int cell, int px, int py, std::uint32_t seed) {
  const int cx = static_cast<int>(std::floor(x / cell)), cy = static_cast<int>(std::floor(y / cell));
  const double fx = x / cell - cx, fy = y / cell - cy;
  auto v = [&](int i, int j) {
    // The lattice wraps after px / cell points, so each period must be a whole multiple of the
    // cell or a seam appears; a period shorter than the cell would divide by zero. With px = 320
    // and cell = 40, column 8 reads column 0 again.
    const int nx = px / cell, ny = py / cell;
    return noise01(((i % nx) + nx) % nx, ((j % ny) + ny) % ny, seed);
  };
  // Eases the blend with zero slope at both ends, so cell borders show no crease; s(0.25) is about
  // 0.16.
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  const double a = v(cx, cy) + (v(cx + 1, cy) - v(cx, cy)) * s(fx);
  const double b = v(cx, cy + 1) + (v(cx + 1, cy + 1) - v(cx, cy + 1)) * s(fx);
  return a + (b - a) * s(fy);
}

double fractal(double x, double y, int px, int py, std::uint32_t seed) {
  double sum = 0, amp = 0.5;
  for (int cell : {40, 20, 10, 5}) {
    sum += amp * smooth(x, y, cell, px, py, seed + static_cast<std::uint32_t>(cell));
    amp /= 2;
  }
  // The weights sum to 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375, so this brings the result back to 0
  // to 1.
  return sum / 0.9375;
}

// Places stars in rows y0 to y1 - 1; a negative y1 means the full height. y1 must be greater than
// y0, or the remainder below is taken by zero or by a wrapped number.
void stars(Picture& pic, int count, std::uint32_t seed, int y0 = 0, int y1 = -1) {
  if (y1 < 0) y1 = pic.h;
  for (int i = 0; i < count; ++i) {
    const int x = static_cast<int>(hash(i, 1, seed) % static_cast<std::uint32_t>(pic.w));
    const int y = y0 + static_cast<int>(hash(i, 2, seed) % static_cast<std::uint32_t>(y1 - y0));
    const int b = static_cast<int>(hash(i, 3, seed) % 16);
    pic.set(x, y, static_cast<std::uint8_t>(colour::kStars + b));
    // Values 14 and 15 qualify, about one star in eight; the arms use shades 6 and 7. set clips
    // arms that leave the picture.
    if (b > 13) {  // the brightest get a small cross
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        pic.set(x + dx, y + dy, static_cast<std::uint8_t>(colour::kStars + b - 8));
      }
    }
  }
}

// A planet's disc, lit from the upper left.
void planet(Picture& pic, double cx, double cy, double r, int first, int n) {
  for (int y = 0; y < pic.h; ++y) {
    for (int x = 0; x < pic.w; ++x) {
      const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d > r) continue;
      // The unit sphere's height towards the viewer at this point: 1 at the centre, 0 at the rim.
      const double nz = std::sqrt(std::max(0.0, 1 - (d / r) * (d / r)));
      const double light = std::clamp(0.15 + 0.85 * ((-dx - dy) / (r * 1.6) + nz * 0.7), 0.0, 1.0);
      const double band = 0.08 * std::sin((y - cy) / r * 9 + std::sin(dx / r * 3));
      // Capping at 0.999 keeps c at n - 1 or less, so n = 20 gives 0 to 19 and does not spill into
      // the next colours.
      const int c = static_cast<int>(std::clamp(light + band, 0.0, 0.999) * n);
      pic.at(x, y) = static_cast<std::uint8_t>(first + c);
    }
  }
}

void sky_gradient(Picture& pic, int y0, int y1, double from, double to) {
  for (int y = y0; y < y1; ++y) {
    // The last row, y1 - 1, reaches t = 1; the max guards a one-row band against division by zero.
    const double t = double(y - y0) / std::max(1, y1 - y0 - 1);
    for (int x = 0; x < pic.w; ++x) {
      const double dither = (noise01(x, y, 7) - 0.5) * 1.2;
      const int c = static_cast<int>(from + (to - from) * t + dither);
      pic.at(x, y) = static_cast<std::uint8_t>(colour::kSky + std::clamp(c, 0, 63));
    }
  }
}

// Both corners are inclusive, so equal y0 and y1 still draw one row.
void rect(Picture& pic, int x0, int y0, int x1, int y1, std::uint8_t c) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) pic.set(x, y, c);
  }
}

// The launch place of the take-off scene; `lit` picks the second frame.
Picture launch_place(bool lit) {
  Picture pic(320, 200);
  sky_gradient(pic, 0, 140, 4, 40);
  stars(pic, 90, 5, 0, 100);
  planet(pic, 260, 40, 22, colour::kFire + 4, 20);
  // Hills, then the pad's ground.
  for (int x = 0; x < 320; ++x) {
    // The top stays within rows 102 to 134, above the sky's last row 139, so no unpainted gap
    // shows between sky and hills.
    const int top = 118 + static_cast<int>(10 * std::sin(x / 37.0) + 6 * std::sin(x / 13.0 + 1));
    for (int y = top; y < 150; ++y) pic.at(x, y) = static_cast<std::uint8_t>(colour::kLand + 4 + (y - top) / 5);
  }
  for (int y = 150; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      pic.at(x, y) = static_cast<std::uint8_t>(colour::kEarth + 6 + (y - 150) / 4 + (noise01(x, y, 9) > 0.8));
    }
  }
  // The pad and its tower.
  rect(pic, 60, 150, 160, 156, colour::kMetal + 10);
  rect(pic, 60, 150, 160, 150, colour::kMetal + 24);
  rect(pic, 150, 70, 158, 150, colour::kMetal + 8);
  for (int y = 72; y < 150; y += 8) rect(pic, 150, y, 158, y, colour::kMetal + 20);
  rect(pic, 120, 90, 150, 92, colour::kMetal + 14);
  // A hangar to the right.
  rect(pic, 200, 128, 300, 160, colour::kMetal + 6);
  rect(pic, 200, 128, 300, 130, colour::kMetal + 18);
  for (int i = 0; i < 5; ++i) rect(pic, 210 + i * 18, 140, 220 + i * 18, 150, lit ? colour::kLight + 2 : colour::kLight);
  // The tower's beacons: on in one frame, off in the other.
  const std::uint8_t beacon = lit ? colour::kLight + 5 : colour::kMetal + 4;
  rect(pic, 152, 66, 156, 69, beacon);
  rect(pic, 62, 146, 64, 148, lit ? colour::kMetal + 4 : colour::kLight + 5);
  rect(pic, 156, 146, 158, 148, lit ? colour::kMetal + 4 : colour::kLight + 5);
  return pic;
}

// A craft seen from the side, nose to the left, `len` pixels long.
Picture craft(int len, int flame) {
  const int h = len / 3 + 4;
  Picture s(len + flame, h);
  const double mid = h / 2.0;
  for (int x = 0; x < len; ++x) {
    const double t = double(x) / len;
    // The half-height grows from 0 over the first 35% of the length, holds at 0.8 of the full
    // size, then flares to 1.1 over the last 15%.
    const double half = (t < 0.35 ? t / 0.35 : 1.0) * (h / 2.0 - 2) * (t > 0.85 ? 1.1 : 0.8);
    for (int y = 0; y < h; ++y) {
      // d runs from -1 at the hull's top to 1 at its bottom; the floor of 0.5 avoids dividing by
      // zero at the nose, where half is 0.
      const double d = (y - mid) / std::max(half, 0.5);
      if (std::abs(d) > 1) continue;
      const int shade = static_cast<int>((1 - d) * 12 + 4 + t * 6);
      s.at(x, y) = static_cast<std::uint8_t>(colour::kMetal + std::clamp(shade, 0, 31));
    }
  }
  // Wings and a canopy.
  for (int x = len / 2; x < len * 9 / 10; ++x) {
    const int reach = (x - len / 2) * (h / 2) / (len * 4 / 10);
    for (int y = static_cast<int>(mid) - reach; y <= static_cast<int>(mid) + reach; ++y) {
      // Only empty pixels are painted, so the wings lie behind the hull. The row is clamped for
      // the test because at does not check bounds, while set does.
      if (s.at(x, std::clamp(y, 0, h - 1)) == 0) s.set(x, y, colour::kMetal + 6);
    }
  }
  for (int x = len / 5; x < len / 3; ++x) s.set(x, static_cast<int>(mid) - 1, colour::kSky + 50);
  // The engine's flame behind.
  for (int x = 0; x < flame; ++x) {
    const int reach = std::max(1, (flame - x) * (h / 4) / std::max(1, flame));
    for (int y = static_cast<int>(mid) - reach; y <= static_cast<int>(mid) + reach; ++y) {
      s.set(len + x, y, static_cast<std::uint8_t>(colour::kFire + 31 - std::min(31, x * 31 / std::max(1, flame))));
    }
  }
  return s;
}

Picture mirror(const Picture& p) {
  Picture m(p.w, p.h);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) m.at(x, y) = p.px[static_cast<std::size_t>(y) * p.w + (p.w - 1 - x)];
  }
  return m;
}

// A craft standing on its tail, nose up, with or without its flame.
Picture rocket(int flame) {
  const int w = 24, body = 40;
  Picture s(w, body + flame);
  for (int y = 0; y < body; ++y) {
    const double t = double(y) / body;
    // The nose widens over the first 12 rows: row 6 gives half = 3, and from row 12 on the body
    // spans columns 6 to 18.
    const int half = static_cast<int>((t < 0.3 ? t / 0.3 : 1.0) * 6);
    for (int x = 12 - half; x <= 12 + half; ++x) {
      s.at(x, y) = static_cast<std::uint8_t>(colour::kMetal + 8 + (x - 12 + half) * 16 / (2 * half + 1));
    }
  }
  for (int y = body - 12; y < body; ++y) {  // fins
    const int reach = (y - (body - 12)) / 2;
    for (int x = 6 - reach; x < 6; ++x) s.set(x, y, colour::kMetal + 4);
    for (int x = 19; x < 19 + reach; ++x) s.set(x, y, colour::kMetal + 4);
  }
  rect(s, 10, 10, 14, 13, colour::kSky + 52);  // window
  for (int y = 0; y < flame; ++y) {
    const int reach = std::max(1, 5 - y * 5 / std::max(1, flame));
    for (int x = 12 - reach; x <= 12 + reach; ++x) {
      s.set(x, body + y, static_cast<std::uint8_t>(colour::kFire + 31 - std::min(31, y * 31 / std::max(1, flame))));
    }
  }
  return s;
}

// The product name in big letters from the font's own 8x16 glyphs, each
// pixel a 4x4 block, shaded top to bottom and outlined.
Picture logo(const std::vector<std::uint8_t>& font) {
  const char* name = "TOLVANE";
  const int scale = 4, n = 7;
  // 7 letters of 32 columns plus 12 give 236 by 68 pixels. The extra columns hold the growing
  // letter gaps, 8 columns in all by the last letter, and a 2-pixel margin for the outline on
  // either side.
  Picture s(n * 8 * scale + 4 * 2 + 4, 16 * scale + 4);
  for (int i = 0; i < n; ++i) {
    // Each glyph is 16 bytes, top row first, with the high bit leftmost; font must reach the
    // glyphs of the codes in name, as nothing here checks its size.
    const std::uint8_t* g = font.data() + static_cast<unsigned char>(name[i]) * 16;
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 8; ++c) {
        if (!(g[r] & (0x80 >> c))) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const int y = 2 + r * scale + dy;
            s.set(2 + (i * 8 + c) * scale + dx + i * 4 / 3, y, static_cast<std::uint8_t>(colour::kShade + y * 15 / s.h));
          }
        }
      }
    }
  }
  // The outline is written to a copy while s is read, or it would grow from its own pixels.
  Picture out = s;
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      if (s.at(x, y)) continue;
      for (int dy = -2; dy <= 2 && !out.at(x, y); ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          const int xx = x + dx, yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < s.w && yy < s.h && s.at(xx, yy)) {
            out.at(x, y) = colour::kOutline;
            break;
          }
        }
      }
    }
  }
  return out;
}

}  // namespace

Palette8 make_palette() {
  Palette8 p{};
  ramp(p, 1, 13, {40, 40, 48}, {200, 200, 210});
  rgb(p, 14, 255, 230, 120);  // the closing text
  rgb(p, 15, 255, 255, 255);
  ramp(p, colour::kStars, 16, {40, 44, 70}, {255, 255, 255});
  // Two ramps that meet at nearly the same colour make one 64-step sky.
  ramp(p, colour::kSky, 32, {0, 0, 8}, {36, 24, 90});
  ramp(p, colour::kSky + 32, 32, {38, 26, 94}, {150, 170, 240});
  ramp(p, colour::kFire, 12, {60, 0, 0}, {200, 40, 10});
  ramp(p, colour::kFire + 12, 20, {210, 60, 10}, {255, 250, 170});
  rgb(p, colour::kOutline, 20, 16, 50);
  ramp(p, colour::kGreen, 7, {20, 60, 30}, {120, 220, 120});
  // The prologue's rows: gold at the top of each line to pale cream.
  ramp(p, colour::kShade, 8, {255, 200, 60}, {255, 236, 150});
  ramp(p, colour::kShade + 8, 8, {250, 230, 160}, {200, 150, 80});
  ramp(p, colour::kMetal, 32, {14, 16, 26}, {220, 228, 240});
  ramp(p, colour::kLand, 32, {8, 40, 40}, {150, 200, 150});
  ramp(p, colour::kEarth, 32, {30, 18, 10}, {190, 150, 110});
  const double lights[8][3] = {{255, 40, 40}, {255, 120, 40}, {255, 230, 80}, {80, 255, 120},
                               {60, 200, 255}, {255, 60, 60}, {255, 255, 255}, {180, 120, 255}};
  for (int i = 0; i < 8; ++i) rgb(p, colour::kLight + i, lights[i][0], lights[i][1], lights[i][2]);
  return p;
}

Picture open1() {
  Picture pic(320, 200);
  sky_gradient(pic, 0, 200, 0, 22);
  stars(pic, 160, 1);
  // A big planet whose arc fills the bottom rows, below the text's band.
  planet(pic, 160, 520, 350, colour::kSky + 20, 40);
  // A faint glow along its rim.
  for (int x = 0; x < 320; ++x) {
    for (int y = 168; y < 200; ++y) {
      const double dx = x - 160, dy = y - 520, d = std::sqrt(dx * dx + dy * dy);
      if (std::abs(d - 352) < 2.5) pic.at(x, y) = static_cast<std::uint8_t>(colour::kSky + 60);
    }
  }
  return pic;
}

Picture space() {
  // Periodic in y over the picture's height, so it wraps without a seam.
  Picture pic(320, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const double n = fractal(x, y, 320, 200, 11);
      // Noise up to 0.45 stays at the darkest shade; above it the shade rises, so n = 0.6 gives
      // 0.15 * 2.2 * 40, cut to 13.
      const double glow = std::max(0.0, n - 0.45) * 2.2;
      pic.at(x, y) = static_cast<std::uint8_t>(colour::kSky + std::clamp(static_cast<int>(glow * 40), 0, 45));
    }
  }
  stars(pic, 220, 3);
  return pic;
}

// Both frames use the same seeds, so switching between them changes the lamps and windows and
// nothing else.
Picture demo02() { return launch_place(false); }
Picture demo03() { return launch_place(true); }

Picture space02() {
  Picture pic(320, 200);
  sky_gradient(pic, 0, 200, 0, 30);
  stars(pic, 120, 21);
  // Dawn over a planet's rim at the bottom right, away from the text.
  planet(pic, 250, 330, 170, colour::kLand + 2, 26);
  for (int y = 140; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const double dx = x - 250, dy = y - 330, d = std::sqrt(dx * dx + dy * dy);
      // A ring 8 pixels wide, painted over the disc's outer edge, fades from fire shade 31 down to
      // 8 as d goes outward.
      if (d > 168 && d < 176) pic.at(x, y) = static_cast<std::uint8_t>(colour::kFire + 31 - static_cast<int>((d - 168) * 3));
    }
  }
  return pic;
}

// The position in the vector is the sprite's number, so a new sprite belongs at the end.
std::vector<Picture> sprites(const std::vector<std::uint8_t>& font) {
  std::vector<Picture> s;
  s.push_back(logo(font));                // 0: the title
  s.push_back(craft(36, 10));       // 1: crosses the space scene
  s.push_back(rocket(22));                // 2: lifting off, flame out
  s.push_back(rocket(4));                 // 3: on the pad, engine lit
  Picture glow_a(28, 12), glow_b(28, 12);  // 4, 5: the pad's exhaust cloud, two frames
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 28; ++x) {
      const double d = std::hypot((x - 14) / 14.0, (y - 8) / 6.0);
      if (d < 1) glow_a.at(x, y) = static_cast<std::uint8_t>(colour::kMetal + 26 - static_cast<int>(d * 10));
      if (d < 0.9) glow_b.at(x, y) = static_cast<std::uint8_t>(colour::kFire + 30 - static_cast<int>(d * 14));
    }
  }
  s.push_back(glow_a);
  s.push_back(glow_b);
  // Mirroring puts the flame on the left, so the hull starts at column 20 here and at 26 in the
  // next one.
  s.push_back(mirror(craft(80, 20)));  // 6, 7: the ending's craft, flame flickering
  s.push_back(mirror(craft(80, 26)));
  return s;
}

}  // namespace kit
