// The caption model: what a small screen shows becomes caption frames, a
// crawl's newest three lines or a still screen's block, and their cues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sinks/captions/caption_cues.h"
#include "host/sinks/captions/caption_frames.h"
#include "host/sinks/captions/caption_track.h"
#include "tests/support.h"

namespace {

using vpc::Time;
constexpr Time kMs = vpc::kMillisecond;

// A line of ink: a short bar of its own columns (so it matches nowhere
// else), `rows` tall, in colour 15 with an edge of colour 128 below.
struct Line {
  std::string text;
  int page;  // 1: drawn as it stands; -1: carried through the crawl's band
  int column;
  int rows = 2;
  int top = 0;  // where a still line is drawn
  std::vector<vpc::InkPixel> ink(int at) const {
    std::vector<vpc::InkPixel> out;
    for (int y = 0; y < rows; ++y) {
      for (int x = column; x < column + 4; ++x) out.push_back({std::int16_t(x), std::int16_t(at + y), 15});
    }
    for (int x = column; x < column + 4; ++x) out.push_back({std::int16_t(x), std::int16_t(at + rows), 128});
    return out;
  }
};

class CaptionModel : public MachineTest {
 protected:
  vpc::CaptionTrack track;
  vpc::CaptionFrames frames;
  std::vector<Line> lines;

  void SetUp() override {
    MachineTest::SetUp();
    vga().mode = vpc::VideoMode::graphics;
    set_colour(15, 63);
    set_colour(128, 20);
    track.changed = [this](Time t) { frames.update(track, t); };
  }
  vpc::Vga& vga() { return m().vga; }
  void set_colour(int index, std::uint8_t grey) {
    for (int k = 0; k < 3; ++k) vga().dac[static_cast<std::size_t>(index * 3 + k)] = grey;
  }
  void draw(const Line& line) {
    lines.push_back(line);
    const auto ink = line.ink(line.page == 1 ? line.top : 0);
    track.line_drawn({line.text, line.column, 0, line.page, 0, ink});
  }
  // The screen at one refresh: each line (by index) with its top row.
  void show(Time t, const std::vector<std::pair<std::size_t, int>>& placed) {
    std::fill(vga().window.begin(), vga().window.end(), std::uint8_t{0});
    for (const auto& [n, top] : placed) {
      for (const vpc::InkPixel& p : lines[n].ink(top)) {
        const int y = p.y;
        if (y < 0 || y >= 200) continue;
        if (lines[n].page == -1 && (y < 50 || y > 149)) continue;  // the band alone is copied
        vga().window[static_cast<std::size_t>(y * 320 + p.x)] = p.colour;
      }
    }
    track.refresh(vga(), t);
  }
  // Each frame as its texts joined by '|', with its times in ms.
  std::vector<std::string> seen() const {
    std::vector<std::string> out;
    for (const vpc::CaptionFrame& f : frames.frames()) {
      std::string s = f.block ? "block " : "";
      for (std::size_t i = 0; i < f.lines.size(); ++i) s += (i ? "|" : "") + track.captions()[f.lines[i]].text;
      s += " " + std::to_string(f.start / kMs) + "-" + (f.end == vpc::kNever ? std::string("on") : std::to_string(f.end / kMs));
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(CaptionModel, ACrawlRollsUpItsNewestThreeLinesInReadingOrder) {
  for (int k = 0; k < 5; ++k) draw({std::string(1, char('A' + k)), -1, 10 + 10 * k});
  // A line comes in at the bottom of the band every 100 ms and all move up
  // 16 rows; a line whose top reaches above row 50 has left the band.
  for (int step = 0; step < 9; ++step) {
    std::vector<std::pair<std::size_t, int>> placed;
    for (int k = 0; k < 5 && k <= step; ++k) {
      const int top = 140 - 16 * (step - k);
      if (top >= 50) placed.push_back({static_cast<std::size_t>(k), top});
    }
    show((step + 1) * 100 * kMs, placed);
  }
  EXPECT_EQ(seen(), (std::vector<std::string>{"A 100-200", "A|B 200-300", "A|B|C 300-400", "B|C|D 400-500",
                                               "C|D|E 500-900", "D|E 900-on"}));
}

TEST_F(CaptionModel, AStillScreenIsOneBlockInReadingOrderUntilThePaletteFadesIt) {
  draw({"second", 1, 10, 2, 20});
  draw({"first", 1, 40, 2, 4});
  draw({"third", 1, 70, 2, 36});
  show(100 * kMs, {{0, 20}, {1, 4}, {2, 36}});
  // Faded toward black: at one step of 64 from what surrounds it a line
  // is no longer readable; the block goes while one line still is.
  set_colour(15, 1);
  set_colour(128, 1);
  show(200 * kMs, {{0, 20}, {1, 4}, {2, 36}});
  set_colour(15, 2);
  set_colour(128, 0);
  show(300 * kMs, {{0, 20}, {1, 4}, {2, 36}});
  EXPECT_EQ(seen(), (std::vector<std::string>{"block first|second|third 100-200", "block first|second|third 300-on"}));
  // Every colour the same (faded to white): nothing.
  set_colour(0, 63);
  set_colour(15, 63);
  set_colour(128, 63);
  show(400 * kMs, {{0, 20}, {1, 4}, {2, 36}});
  track.complete(500 * kMs);
  frames.complete(500 * kMs);
  EXPECT_EQ(seen().back(), "block first|second|third 300-400");
}

TEST_F(CaptionModel, ALineHalfOffTheBandIsShownAndOneAllOutsideIsNot) {
  draw({"tall", -1, 10, 12});
  show(100 * kMs, {{0, 40}});   // rows 50-52 of its 13 in the band
  show(200 * kMs, {{0, 144}});  // rows 144-149 in it
  show(300 * kMs, {{0, 152}});  // all below it
  EXPECT_EQ(seen(), (std::vector<std::string>{"tall 100-300"}));
}

TEST_F(CaptionModel, CuesFollowTheFramesOneAtATimeAndALongFrameGoesOnInPieces) {
  draw({"one", 1, 10});
  draw({"two", 1, 40, 2, 20});
  std::vector<std::string> cues;
  vpc::CaptionCues cutter([&](const vpc::CaptionFrame& f, Time start, Time end) {
    cues.push_back(std::to_string(f.lines.size()) + " " + std::to_string(start / kMs) + "-" + std::to_string(end / kMs));
  });
  show(100 * kMs, {{0, 0}});
  cutter.update(frames, 100 * kMs);
  show(1100 * kMs, {{0, 0}, {1, 20}});
  cutter.update(frames, 1100 * kMs);
  for (Time t = 1200 * kMs; t <= 6100 * kMs; t += 100 * kMs) {
    show(t, {{0, 0}, {1, 20}});
    cutter.update(frames, t);
  }
  // Each piece is handed over as soon as it ends: none waits for the frame.
  EXPECT_EQ(cues, (std::vector<std::string>{"1 100-1100", "2 1100-3100", "2 3100-5100"}));
  show(6200 * kMs, {});
  cutter.finish(frames, 6200 * kMs);
  EXPECT_EQ(cues.back(), "2 5100-6200");
}

}  // namespace
