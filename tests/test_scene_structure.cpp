// The scenes' structure on the virtual clock, in process: per scene the
// frames it shows, their period, the song it plays and where its sprites
// and text stand; and exact frames of the prologue's trapezoid and a star
// step. The data are ours: black pictures (none given), sprites each of
// one colour of its own, the font kit, music on the FM chip.
#include <algorithm>
#include <fstream>

#include "engine/input/keyboard.h"
#include "engine/resource/pack.h"
#include "engine/sound/music.h"
#include "engine/sound/timer.h"
#include "engine/text/font.h"
#include "engine/video/pages.h"
#include "engine/video/palette.h"
#include "flow/common/random.h"
#include "flow/common/scene.h"
#include "flow/common/startup.h"
#include "flow/ending/ending_scenes.h"
#include "flow/intro/prologue_text.h"
#include "flow/intro/scenes.h"
#include "flow/intro/title.h"
#include "host/video/frontend.h"
#include "host/input/key_script.h"
#include "host/input/keys.h"
#include "tests/sound_support.h"
#include "tests/span_model.h"
#include "tests/support.h"
#include "tools/lib/pack_writer.h"
#include "tools/lib/pcx_writer.h"

namespace {

constexpr int kSpriteColour = 240;  // sprite i is all colour 240 + i
constexpr int kSpriteW = 20, kSpriteH = 10;

struct Box {
  int x1 = 1000, y1 = 1000, x2 = -1, y2 = -1;
  bool empty() const { return x2 < 0; }
  bool operator==(const Box&) const = default;
};
constexpr Box kNone{};

std::ostream& operator<<(std::ostream& o, const Box& b) {
  return b.empty() ? o << "none" : o << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

// One frame of a scene (one wait_frame): when it ended, the longest count
// of clock ticks it waited, the song then playing, and where each sprite's
// colour and the text (every other nonzero colour) stood on the screen.
struct Shown {
  vpc::Time t;
  std::uint32_t ticks;
  int song;  // QZ.MUS entry, -1 for none
  Box sprite[8];
  Box text;
  std::vector<std::uint8_t> screen;
};

constexpr vpc::Time kTick = vpc::kSecond / 256;

// Looks at the machine between two clock ticks: a tick count lower than at
// the last look means the program's frame wait returned; the frame is what
// the screen showed at the last look.
class FrameRecorder : public vpc::TimedDevice {
 public:
  FrameRecorder(vpc::Machine& m, std::vector<Block> songs) : m_(m), songs_(std::move(songs)) {}
  vpc::Time next_event() const override { return next_; }
  void on_event(vpc::Time now) override {
    next_ = now + kTick;
    const std::vector<std::uint8_t> screen(m_.vga.window.begin(), m_.vga.window.begin() + kPageBytes);
    // The scene's own clearing of the count before its first frame is no frame.
    if (recording && tick_count < last_ticks_ && last_ticks_ < kBeforeTheScene) {
      frames.push_back(frame(now, last_screen_));
    }
    last_ticks_ = tick_count;
    last_screen_ = screen;
  }
  static constexpr std::uint32_t kBeforeTheScene = 0xFFFF0000;
  // The frame whose wait ended after the last look.
  void stop() {
    if (recording && tick_count < last_ticks_ && last_ticks_ < kBeforeTheScene) {
      frames.push_back(frame(m_.now(), last_screen_));
    }
    recording = false;
  }
  void start() {
    frames.clear();
    recording = true;
    tick_count = last_ticks_ = kBeforeTheScene;
    next_ = m_.now() + kTick / 2;
  }
  bool recording = false;
  std::vector<Shown> frames;

 private:
  Shown frame(vpc::Time t, const std::vector<std::uint8_t>& screen) const {
    Shown f{t, last_ticks_ + 1, -1, {}, {}, screen};  // the wait ended at the next tick
    for (std::size_t i = 0; i < songs_.size() && song; ++i) {
      if (*song == songs_[i]) f.song = static_cast<int>(i);
    }
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int v = screen[y * 320 + x];
        if (!v) continue;
        Box& b = v >= kSpriteColour && v < kSpriteColour + 8 ? f.sprite[v - kSpriteColour] : f.text;
        b = {std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y)};
      }
    }
    return f;
  }
  vpc::Machine& m_;
  std::vector<Block> songs_;
  vpc::Time next_ = 0;
  std::uint32_t last_ticks_ = 0;
  std::vector<std::uint8_t> last_screen_;
};

Block sprite_entry(int i) {
  ImagePtr img = image_new(kSpriteW, kSpriteH);
  std::fill(img->begin() + kImageHeaderBytes, img->end(), static_cast<std::uint8_t>(kSpriteColour + i));
  return *img;
}

class SceneStructureTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::ifstream font(QZ_SOURCE_DIR "/assets/fontkit/QZ.FNT", std::ios::binary);
    dir.write("QZ.FNT", std::string(std::istreambuf_iterator<char>(font), {}));
    std::string pal(768, '\0');
    for (int i = 0; i < 768; ++i) pal[i] = static_cast<char>((i * 5) & 0xFC);
    pal[3 * 255] = pal[3 * 255 + 1] = pal[3 * 255 + 2] = '\xFC';  // one component at 63
    dir.write("QZ.PAL", pal);
    dir.write("QZ.CFG", "1 100 1");
    std::vector<qz::PackEntry> sprites;
    for (int i = 0; i < 8; ++i) sprites.push_back(sprite_entry(i));
    const auto img = *qz::build_pack(sprites);
    dir.write("DEMO.IMG", std::string(img.begin(), img.end()));
    std::vector<qz::PackEntry> music(10);
    std::vector<Block> songs(10);
    for (int i = 10; i <= 14; ++i) {  // a distinct, long song for each entry
      songs.push_back(Smf().track().event(0, {0x90, std::uint8_t(40 + i), 100}).event(20000, {0x80, 60, 0}).end().bytes());
      music.push_back(songs.back());
    }
    const auto mus = *qz::build_pack(music);
    dir.write("QZ.MUS", std::string(mus.begin(), mus.end()));
    recorder = std::make_unique<FrameRecorder>(m(), songs);
    sound_config = SoundConfig{};
    music_fm = 0;
    ending_program = false;
    startup();
    get_palette(master_palette);
    // A scene that never ends (a key it waits for never seen) fails in
    // seconds: the machine stops at this machine time with a quit request,
    // which leaves the test as an exception.
    limit = m().now() + kSceneTimeLimit;
    m().set_time_limit(limit);
  }
  vpc::Time limit = 0;
  static constexpr vpc::Time kSceneTimeLimit = 4 * 60 * vpc::kSecond;  // the crawl with its darkening: 87 s
  void TearDown() override {
    if (m().now() >= limit) ADD_FAILURE() << "the scene was still running at the machine-time limit";
    if (script) m().remove_timed(script.get());
    shutdown();
    MachineTest::TearDown();
  }
  // The frames a scene shows, recorded from its first to its last frame.
  const std::vector<Shown>& record(void (*scene)()) {
    recorder->start();
    m().add_timed(recorder.get());
    scene();
    m().remove_timed(recorder.get());
    recorder->stop();
    return recorder->frames;
  }
  void keys(std::vector<std::pair<vpc::Time, const char*>> taps) {
    std::vector<vpc::ScriptEvent> events;
    for (const auto& [t, name] : taps) {
      const auto key = vpc::find_key(name);
      events.push_back({t, vpc::ScriptEvent::Kind::press, *key});
      events.push_back({t + 30 * vpc::kMillisecond, vpc::ScriptEvent::Kind::release, *key});
    }
    script = std::make_unique<vpc::KeyScript>(m(), std::move(events));
    m().add_timed(script.get());
  }
  ScopedWorkDir dir;
  std::unique_ptr<FrameRecorder> recorder;
  std::unique_ptr<vpc::KeyScript> script;
};

// The frames of a scene: how many, their period (the longest wait of each,
// all alike), the song of the first.
struct Loop {
  int frames;
  std::uint32_t period;  // ticks; 0 when the frames' waits differ
  int song;
};

Loop loop_of(const std::vector<Shown>& f, std::size_t first, std::size_t last) {
  Loop l{static_cast<int>(last - first + 1), f[first].ticks, f[first].song};
  for (std::size_t i = first; i <= last; ++i) {
    if (f[i].ticks != l.period) l.period = 0;
  }
  return l;
}

struct SceneCase {
  const char* name;
  void (*scene)();
  int frames;
  std::uint32_t period;
  int song;
  // Where sprites and text stand: at frame `at` (negative from the end),
  // sprite `sprite` (-1: the text) stands in `where`.
  struct At {
    int at, sprite;
    Box where;
  };
  std::vector<At> checks;
};

void title_scene() { title_screen(); }

TEST_F(SceneStructureTest, EachSceneShowsItsFramesAtItsPeriodWithItsSongAndSprites) {
  load_scene_sprites();
  const int h = kSpriteH, w = kSpriteW;
  const SceneCase cases[] = {
      // The crawl starts below the text's first row and ends above its last.
      {"opening", scene_opening, 667, 21, 10,
       {{0, -1, kNone}, {1, -1, {54, 169, 54, 169}}, {17, -1, {44, 153, 261, 169}}, {-1, -1, kNone}}},
      {"space", scene_space, 40, 21, 11,
       {{0, 1, kNone}, {1, 1, {312, 0, 319, 5 - 1}}, {-1, 1, {8, 5 * 39 - h, 8 + w - 1, 5 * 39 - 1}}}},
      {"demo02", scene_demo02, 80, 16, 12,
       {{0, 3, {80, 119, 80 + w - 1, 119 + h - 1}},
        {13, 3, {80, 99, 80 + w - 1, 99 + h - 1}},
        {14, 2, {100, 95, 100 + w - 1, 95 + h - 1}},
        {19, 2, {100, 75, 100 + w - 1, 75 + h - 1}},
        {-2, 4, {45, 100, 45 + w - 1, 100 + h - 1}},
        {-1, 5, {45, 101, 45 + w - 1, 101 + h - 1}},
        {-1, 2, {100, 75, 100 + w - 1, 75 + h - 1}}}},
      {"title", title_scene, 160, 21, 13,
       {{0, 0, kNone}, {1, 0, {316, 100, 319, 100 + h - 1}}, {84, 0, {0, 100, 3, 100 + h - 1}}, {85, 0, kNone}}},
  };
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& f = record(c.scene);
    ASSERT_EQ(static_cast<int>(f.size()), c.frames);
    const Loop l = loop_of(f, 0, f.size() - 1);
    EXPECT_EQ(l.period, c.period);
    EXPECT_EQ(l.song, c.song);
    for (const auto& at : c.checks) {
      const std::size_t i = at.at >= 0 ? at.at : f.size() + at.at;
      const Box got = at.sprite >= 0 ? f[i].sprite[at.sprite] : f[i].text;
      EXPECT_EQ(got, at.where) << "frame " << at.at << ", sprite " << at.sprite;
    }
  }
}

// The prologue rolls up one row a frame; each frame is the text drawn from
// x = 50 into a spare page and its source columns 50..259, row by row,
// stretched onto a trapezoid: row n spans e + 30 .. 289 - e - 1 with
// e = (169 - n) * 2 / 3, for rows 169 up to 30. The expected frames come
// from models of the shaded text and of the span rule, not from the
// engine's renderer and scaler.
TEST_F(SceneStructureTest, ThePrologueStandsOnItsTrapezoid) {
  // Glyphs inked in every row: a line's last row shows where it lands.
  dir.write("SOLID.FNT", std::string(kFontFileBytes, '\xFF'));
  font_load("SOLID.FNT");
  const auto& f = record(scene_opening);
  ASSERT_EQ(f.size(), 667u);
  // With every glyph solid, a line drawn shaded at (50, y) is a run of
  // boxes, 8 columns for a byte below 80h and 16 for a two-byte code, row r
  // in colour 136 + r; the trapezoid takes its rows through the span rule.
  std::vector<std::uint8_t> spare(kPageBytes);
  for (const int k : {60, 155, 200, 500}) {  // 155: a line at y = 15 reaches row 30
    const int top = 170 - k;
    std::fill(spare.begin(), spare.end(), 0);
    for (int i = 0; i < 32; ++i) {
      const int y = top + 16 * i;
      if (y < 14 || y >= 170) continue;
      const auto* s = reinterpret_cast<const std::uint8_t*>(kPrologue[i].data());
      for (int x = 50; *s; ++s) {
        const int w = *s <= 0x7F ? 8 : (++s, 16);
        for (int r = 0; r < 16; ++r) std::fill_n(spare.begin() + (y + r) * 320 + x, w, static_cast<std::uint8_t>(136 + r));
        x += w;
      }
    }
    std::vector<std::uint8_t> want(kPageBytes, 0);
    for (int n = 169; n >= 30; --n) {
      const int e = (169 - n) * 2 / 3;
      const std::vector<int> from = span_indices(50, 259, e + 30, 289 - e);
      for (int d = e + 30; d < 289 - e; ++d) {
        if (const std::uint8_t v = spare[n * 320 + from[d - e - 30]]) want[n * 320 + d] = v;
      }
    }
    EXPECT_TRUE(f[k].screen == want) << "crawl position " << top;
  }
}

// The ending's crawl: 960 frames of 21 ticks with song 14, then 100 of its
// darkening; the stars, the
// ship and the text only in the band of rows 50..149; the text white (15)
// outlined in 128; the ship (sprite 6 or 7) placed at 108..112, 88..92.
TEST_F(SceneStructureTest, TheEndingCrawlsInItsBand) {
  ending_program = true;
  load_ending_sprites();
  stars_init();
  const auto& f = record(ending_crawl);
  ASSERT_EQ(f.size(), 960u + 100);  // and the darkening after it
  const Loop l = loop_of(f, 0, f.size() - 1);
  EXPECT_EQ(l.period, 21u);
  EXPECT_EQ(l.song, 14);
  int white = 0, outline = 0;
  for (std::size_t i = 0; i < 960; ++i) {
    ASSERT_GE(f[i].text.y1, 50) << i;
    ASSERT_LE(f[i].text.y2, 149) << i;
    const Box ship = f[i].sprite[6].empty() ? f[i].sprite[7] : f[i].sprite[6];
    ASSERT_FALSE(ship.empty()) << i;
    ASSERT_GE(ship.x1, 108);  // the crawl's text may hide part of it
    ASSERT_LE(ship.x2, 112 + kSpriteW - 1);
    ASSERT_GE(ship.y1, 88);
    ASSERT_LE(ship.y2, 92 + kSpriteH - 1);
  }
  for (const std::uint8_t v : f[500].screen) white += v == 15, outline += v == 128;
  EXPECT_GT(white, 200);
  EXPECT_GT(outline, 200);
}

// The closing picture fades in over 64 frames, then waits for a key: one
// that comes during the 64th frame is not taken (the wait empties the
// buffer first), the next one starts the whitening at once, one step a
// frame until ESC.
TEST_F(SceneStructureTest, TheClosingPictureFadesInThenWhitensAfterAKey) {
  ending_program = true;
  const vpc::Time start = m().now();
  const vpc::Time early = start + (63 * 21 + 10) * kTick, key = start + (64 * 21 + 10) * kTick;
  keys({{early, "space"}, {key, "space"}, {key + vpc::kSecond, "esc"}, {key + 2 * vpc::kSecond, "esc"}});
  std::vector<std::pair<vpc::Time, vpc::DacTable>> dacs;
  struct DacWatch : vpc::TimedDevice {
    vpc::Machine& m;
    std::vector<std::pair<vpc::Time, vpc::DacTable>>& out;
    vpc::Time next;
    DacWatch(vpc::Machine& machine, std::vector<std::pair<vpc::Time, vpc::DacTable>>& o)
        : m(machine), out(o), next(machine.now() + kTick / 2) {}
    vpc::Time next_event() const override { return next; }
    void on_event(vpc::Time now) override {
      if (out.empty() || out.back().second != m.vga.dac) out.emplace_back(now, m.vga.dac);
      next = now + kTick;  // between ticks: each upload is whole by then
    }
  } watch(m(), dacs);
  m().add_timed(&watch);
  final_picture();
  m().remove_timed(&watch);
  // Fading in: black, then a change a frame; the brightest component (63)
  // needs 63 of the 64 steps.
  std::size_t in = 0;
  while (in < dacs.size() && dacs[in].first < key) ++in;
  EXPECT_EQ(in, 1u + 63) << "black, then 63 steps";
  // Whitening: from the second key on, one step a frame until the ESC.
  ASSERT_LT(in, dacs.size());
  EXPECT_LT(dacs[in].first - key, kTick);  // the first look after the key
  EXPECT_NEAR(static_cast<double>(dacs.size() - in), vpc::kSecond / (21.0 * kTick), 1.5);
}

// One star step: each star moves left by its speed + 1 and up by half its
// speed + 1, wrapping into 0..319 and 50..149, and is plotted there.
TEST_F(SceneStructureTest, AStarStep) {
  stars_init();
  const auto before = stars;
  std::fill_n(pages[1]->pixels, kPageBytes, 0);
  draw_target = pages[1];
  stars_step();
  for (std::size_t i = 0; i < stars.size(); ++i) {
    int x = before[i].x - (before[i].speed + 1), y = before[i].y - (before[i].speed / 2 + 1);
    if (x < 0) x += 320;
    if (y < 50) y += 100;
    EXPECT_EQ(stars[i].x, x) << i;
    EXPECT_EQ(stars[i].y, y) << i;
    EXPECT_EQ(pages[1]->pixels[y * 320 + x] != 0, true) << i;
  }
}

// A font whose every glyph, narrow or jamo, has ink in its top row only: a
// 40-byte line styled 8080h is then its top row in its colour over all 320
// columns, its outline the row below in colour 128.
void load_top_row_font(const ScopedWorkDir& dir) {
  std::string font(kFontFileBytes, '\0');
  for (int g = 0; g < 256; ++g) font[g * 16] = '\xFF';
  for (int g = 0; g < kFontHangulBytes / 32; ++g) font[kFontAsciiBytes + g * 32] = font[kFontAsciiBytes + g * 32 + 1] = '\xFF';
  dir.write("ROW0.FNT", font);
  font_load("ROW0.FNT");
}

// A 320x200 PCX picture of pixel(x, y).
template <typename Pixel>
void write_picture(const ScopedWorkDir& dir, const char* name, Pixel pixel) {
  qz::IndexedPicture pic;
  pic.width = 320, pic.height = 200;
  pic.pixels.resize(kPageBytes);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) pic.pixels[y * 320 + x] = pixel(x, y);
  }
  const auto pcx = qz::encode_pcx(pic);
  dir.write(name, std::string(pcx.begin(), pcx.end()));
}

// The random numbers the ending draws, from the start of the sequence, in
// the order it draws them; and r x n / 32767 with integer division.
std::vector<std::int16_t> random_sequence(std::size_t n) {
  qz_rand_reset();
  std::vector<std::int16_t> v(n);
  for (auto& r : v) r = qz_rand();
  qz_rand_reset();
  return v;
}
int scaled(std::int16_t r, int n) { return static_cast<int>(std::int32_t{r} * n / 32767); }

// The star field by its formulas: four numbers a star, x, y, speed, colour.
std::array<Star, 100> stars_by_formula(const std::vector<std::int16_t>& r) {
  std::array<Star, 100> field{};
  for (int k = 0; k < 100; ++k) {
    field[k].x = static_cast<std::int16_t>(scaled(r[4 * k], 318) + 1);
    field[k].y = static_cast<std::int16_t>(scaled(r[4 * k + 1], 198) + 1);
    field[k].speed = static_cast<std::int16_t>(scaled(r[4 * k + 2], 12) + 4);
    field[k].colour = static_cast<std::uint8_t>(scaled(r[4 * k + 3], 15) + 16);
  }
  return field;
}

// One step by its formulas, plotted into `page`: left by speed + 1, up by
// speed / 2 + 1, x wrapping by 320 below 0, y by 100 below 50.
void step_by_formula(std::array<Star, 100>& field, std::uint8_t* page) {
  for (Star& st : field) {
    st.x = static_cast<std::int16_t>(st.x - (st.speed + 1));
    if (st.x < 0) st.x = static_cast<std::int16_t>(st.x + 320);
    st.y = static_cast<std::int16_t>(st.y - (st.speed / 2 + 1));
    if (st.y < 50) st.y = static_cast<std::int16_t>(st.y + 100);
    page[st.y * 320 + st.x] = st.colour;
  }
}

// Catches x-range-to-319, speed-from-5 and y-before-x-random: every star
// as the table's formulas place it, in their order; then steps that move
// and plot each star as the step's formulas say (rise-rounds-half-up,
// band-wraps-at-50), in the ranges 1..319, 1..199, 4..16 and 16..31.
TEST_F(SceneStructureTest, TheStarFieldByItsFormulas) {
  const auto r = random_sequence(400);
  stars_init();
  auto want = stars_by_formula(r);
  for (int k = 0; k < 100; ++k) {
    ASSERT_EQ(stars[k].x, want[k].x) << "star " << k;
    ASSERT_EQ(stars[k].y, want[k].y) << "star " << k;
    ASSERT_EQ(stars[k].speed, want[k].speed) << "star " << k;
    ASSERT_EQ(stars[k].colour, want[k].colour) << "star " << k;
    EXPECT_TRUE(want[k].x >= 1 && want[k].x <= 319 && want[k].y >= 1 && want[k].y <= 199);
    EXPECT_TRUE(want[k].speed >= 4 && want[k].speed <= 16 && want[k].colour >= 16 && want[k].colour <= 31);
  }
  draw_target = pages[1];
  std::fill_n(pages[1]->pixels, kPageBytes, 0);
  std::vector<std::uint8_t> page(kPageBytes, 0);
  for (int n = 1; n <= 40; ++n) {
    stars_step();
    step_by_formula(want, page.data());
    for (int k = 0; k < 100; ++k) {
      ASSERT_EQ(stars[k].x, want[k].x) << "star " << k << " after " << n << " steps";
      ASSERT_EQ(stars[k].y, want[k].y) << "star " << k << " after " << n << " steps";
    }
    ASSERT_TRUE(std::equal(page.begin(), page.end(), pages[1]->pixels)) << "the plotted stars after " << n;
  }
  for (const Star& st : want) EXPECT_TRUE(st.y >= 50 && st.y <= 149) << "in the band after 40 steps";
}

// The crawl frame by frame from its numbers. Each glyph of this font has
// ink in its top row only, so a crawl line j of a block image is its row
// 16 j in colour 15 over the full 320 columns (40 bytes, 8 or 16 columns a
// character) and its outline is row 16 j + 1 in colour 128. Frame s of
// block b: rows 50..149 cleared, the stars stepped and plotted, ship k =
// (s / 4) mod 2 + 6 at (108 + r x 4 / 32767, 88 + r' x 4 / 32767), the
// previous block at row s - 192 and block b at row s, colour 0 transparent;
// rows 50..149 shown, the rest of the screen black. Catches
// band-cleared-a-row-short, band-shown-a-row-short, previous-block-a-row-low,
// new-block-a-row-low, lines-a-row-low, ship-alternates-every-2, ship-from-107.
TEST_F(SceneStructureTest, TheCrawlFrameByFrameFromItsNumbers) {
  load_top_row_font(dir);
  ending_program = true;
  load_ending_sprites();
  const auto r = random_sequence(400 + 2 * 960);
  stars_init();
  const auto& f = record(ending_crawl);
  ASSERT_GE(f.size(), 960u);

  auto field = stars_by_formula(r);
  std::vector<std::uint8_t> back(kPageBytes, 0);  // pages[1] as the model sees it
  step_by_formula(field, back.data());            // the step before the fade in
  // Row k of a block image: the line's ink, its outline or nothing.
  auto block_row = [](int block, int k) -> std::uint8_t {
    if (block < 0 || block > 3 || k < 0 || k >= 192) return 0;
    return k % 16 == 0 ? 15 : k % 16 == 1 ? 128 : 0;
  };
  std::size_t next_random = 400;
  for (int b = 0; b < 5; ++b) {
    for (int s = 192; s >= 1; --s) {
      std::fill(back.begin() + 50 * 320, back.begin() + 150 * 320, 0);
      step_by_formula(field, back.data());
      const int k = (s / 4) % 2 + 6;
      const int sx = scaled(r[next_random++], 4) + 108, sy = scaled(r[next_random++], 4) + 88;
      for (int y = sy; y < sy + kSpriteH; ++y) {
        std::fill_n(back.begin() + y * 320 + sx, kSpriteW, static_cast<std::uint8_t>(kSpriteColour + k));
      }
      for (int y = 50; y < 150; ++y) {
        for (const std::uint8_t v : {block_row(b - 1, y - (s - 192)), block_row(b, y - s)}) {
          if (v) std::fill_n(back.begin() + y * 320, 320, v);
        }
      }
      std::vector<std::uint8_t> screen(kPageBytes, 0);
      std::copy(back.begin() + 50 * 320, back.begin() + 150 * 320, screen.begin() + 50 * 320);
      const std::size_t i = static_cast<std::size_t>(b) * 192 + (192 - s);
      const auto diff = std::mismatch(screen.begin(), screen.end(), f[i].screen.begin());
      ASSERT_TRUE(diff.first == screen.end())
          << "block " << b << ", s = " << s << ": first difference at row " << (diff.first - screen.begin()) / 320
          << ", column " << (diff.first - screen.begin()) % 320 << ": " << int(*diff.second) << " shown, "
          << int(*diff.first) << " wanted";
    }
  }
}

// The closing picture from its numbers: the picture fills pages[1] from its
// first pixel, the 12 lines go over it at y = 16 j in colour 14 outlined in
// 128; 64 frames of fading in, then the wait; ESC ends the wait, its flag
// is cleared, so the picture whitens a step a frame, all 63 after 63
// frames, until a second ESC. Catches lines-in-colour-15,
// picture-into-page-2, whitens-to-62-blue and esc-flag-kept.
TEST_F(SceneStructureTest, TheClosingPictureByItsNumbers) {
  auto pixel = [](int x, int y) { return static_cast<std::uint8_t>(1 + (x * 7 + y * 3) % 200); };
  write_picture(dir, "SPACE02.PCX", pixel);
  load_top_row_font(dir);
  ending_program = true;
  const vpc::Time start = m().now();
  const vpc::Time esc = start + (64 * 21 + 30) * kTick, again = esc + 8 * vpc::kSecond;
  keys({{esc, "esc"}, {again, "esc"}});
  const auto& f = record(final_picture);
  std::vector<std::uint8_t> want(kPageBytes);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      want[y * 320 + x] = y < 192 && y % 16 == 0 ? 14 : y < 192 && y % 16 == 1 ? 128 : pixel(x, y);
    }
  }
  ASSERT_GE(f.size(), 64u);
  for (const std::size_t i : {std::size_t{0}, std::size_t{63}, f.size() - 1}) {
    EXPECT_TRUE(f[i].screen == want) << "frame " << i;
  }
  // Whitening from the first ESC to the second, a frame every 21 ticks.
  EXPECT_NEAR(static_cast<double>(f.size() - 64), 8.0 * 256 / 21, 2.0);
  for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(m().vga.dac[i], 63) << "component " << i << " after the whitening";
}

// The space scene's background rolls up a row a frame: in frame i the
// screen's row r (left of the sprite) shows the picture's row (i + r) mod
// 200, the same picture in both halves. Catches scroll-one-ahead.
TEST_F(SceneStructureTest, TheSpacePictureRollsUpARowAFrame) {
  write_picture(dir, "SPACE.PCX", [](int, int y) { return static_cast<std::uint8_t>(1 + y); });
  load_scene_sprites();
  const auto& f = record(scene_space);
  ASSERT_EQ(f.size(), 40u);
  for (std::size_t i = 0; i < f.size(); ++i) {
    for (int r = 0; r < 200; ++r) {
      ASSERT_EQ(f[i].screen[r * 320], 1 + (i + r) % 200) << "frame " << i << ", row " << r;
    }
  }
}

// Which song plays when a scene is over: the opening, the third scene and
// a title that runs out stop theirs; the space scene's plays on into the
// next scene. Catches song-stopped-at-end and runs-out-with-song.
TEST_F(SceneStructureTest, SongsPlayOnOnlyAfterTheSpaceScene) {
  load_scene_sprites();
  const struct {
    const char* name;
    void (*scene)();
    bool playing_after;
  } cases[] = {{"opening", scene_opening, false},
               {"space", scene_space, true},
               {"demo02", scene_demo02, false},
               {"title", title_scene, false}};
  for (const auto& c : cases) {
    record(c.scene);
    EXPECT_EQ(song != nullptr && song_playing, c.playing_after) << c.name;
  }
}

// ESC pressed and released between two of the title's key tests still
// decides: the next keystroke the title sees takes the ESC way out, from
// the latched key_hit (catches esc-from-held-table).
TEST_F(SceneStructureTest, TheTitleTakesTheLatchedEsc) {
  load_scene_sprites();
  const vpc::Time t = m().now();
  // ESC for 10 ms, then a space held long enough for a key test to see it.
  std::vector<vpc::ScriptEvent> events;
  const auto esc = vpc::find_key("esc"), space = vpc::find_key("space");
  events.push_back({t + vpc::kSecond, vpc::ScriptEvent::Kind::press, *esc});
  events.push_back({t + vpc::kSecond + 10 * vpc::kMillisecond, vpc::ScriptEvent::Kind::release, *esc});
  events.push_back({t + 2 * vpc::kSecond, vpc::ScriptEvent::Kind::press, *space});
  events.push_back({t + 2 * vpc::kSecond + 300 * vpc::kMillisecond, vpc::ScriptEvent::Kind::release, *space});
  script = std::make_unique<vpc::KeyScript>(m(), std::move(events));
  m().add_timed(script.get());
  EXPECT_EQ(title_screen(), TitleEnd::esc);
  EXPECT_LT(m().now() - t, 2 * vpc::kSecond + 200 * vpc::kMillisecond);  // at the first key test after the space
}

}  // namespace
