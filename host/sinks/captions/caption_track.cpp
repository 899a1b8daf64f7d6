#include "host/sinks/captions/caption_track.h"

#include <algorithm>
#include <array>

#include "host/sinks/captions/caption_table.h"
#include "host/sinks/captions/johab_unicode.h"
#include "pc/devices/vga.h"

namespace vpc {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The opening's trapezoid: row n of the spare page, source columns 50 to
// 259, goes to row n of the screen, columns e + 30 up to but not including
// 289 - e, e = ((169 - n) * 2) / 3, each destination column taking the
// source column the scaled span copy steps to.
constexpr int kTrapezoidTop = 30;
constexpr int kTrapezoidBottom = 169;
constexpr int kSourceFirst = 50;
constexpr int kSourceLast = 259;

// The ending's band: the crawl is copied to the screen in rows 50 to 149.
constexpr int kBandTop = 50;
constexpr int kBandBottom = 149;

// For one row of the trapezoid: the destination columns that show each
// source column (first and count; count 0 where the row skips it).
struct TrapezoidRow {
  std::array<std::int16_t, kWidth> first{};
  std::array<std::uint8_t, kWidth> count{};
};

const std::array<TrapezoidRow, kHeight>& trapezoid() {
  static const auto rows = [] {
    std::array<TrapezoidRow, kHeight> r{};
    for (int n = kTrapezoidTop; n <= kTrapezoidBottom; ++n) {
      const int e = ((kTrapezoidBottom - n) * 2) / 3;
      const int start = e + 30, end = 289 - e;
      const int n_src = kSourceLast - kSourceFirst + 1, n_dst = end - start + 1, half = n_dst / 2;
      int acc = 0, i = kSourceFirst;
      for (int d = start; d < end; ++d) {
        acc += n_src;
        while (acc > half) {
          ++i;
          acc -= n_dst;
        }
        if (i < kSourceFirst || i > kSourceLast) continue;
        TrapezoidRow& row = r[static_cast<std::size_t>(n)];
        if (row.count[static_cast<std::size_t>(i)]++ == 0) row.first[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(d);
      }
    }
    return r;
  }();
  return rows;
}

// What a check of a line found: how many of its pixels could be on the
// screen, whether the screen holds every one of them, and where they are.
struct Seen {
  explicit Seen(std::vector<int>& at) : at(at) { at.clear(); }
  std::vector<int>& at;
  int could = 0;
  bool held = true;
  void pixel(const std::uint8_t* screen, int x, int y, std::uint8_t colour) {
    ++could;
    if (screen[y * kWidth + x] != colour) held = false;
    at.push_back(y * kWidth + x);
  }
  bool shown() const { return could > 0 && held; }
};

Seen as_it_stands(const std::vector<InkPixel>& ink, const std::uint8_t* screen, std::vector<int>& at) {
  Seen seen(at);
  for (const InkPixel& p : ink) {
    seen.pixel(screen, p.x, p.y, p.colour);
    if (!seen.held) break;
  }
  return seen;
}

Seen through_trapezoid(const std::vector<InkPixel>& ink, const std::uint8_t* screen, std::vector<int>& at) {
  const auto& rows = trapezoid();
  Seen seen(at);
  for (const InkPixel& p : ink) {
    if (p.colour == 0 || p.y < kTrapezoidTop || p.y > kTrapezoidBottom) continue;  // colour 0 is not copied
    const TrapezoidRow& row = rows[static_cast<std::size_t>(p.y)];
    const auto c = static_cast<std::size_t>(p.x);
    for (int k = 0; k < row.count[c]; ++k) seen.pixel(screen, row.first[c] + k, p.y, p.colour);
    if (!seen.held) break;
  }
  return seen;
}

Seen in_band(const std::vector<InkPixel>& ink, const std::uint8_t* screen, int shift, std::vector<int>& at) {
  Seen seen(at);
  for (const InkPixel& p : ink) {
    const int y = p.y + shift;
    if (p.colour == 0 || y < kBandTop || y > kBandBottom) continue;  // colour 0 is transparent
    seen.pixel(screen, p.x, y, p.colour);
    if (!seen.held) break;
  }
  return seen;
}

// Where a line is first found in the band, its rows there hold no text
// ink of its colours that is not its own, within its columns: a line that
// has only a row or two in the band would otherwise be "found" inside
// another line whose denser rows hold every pixel of that sliver (plain
// ASCII letters share their rows' shapes). Stars and sprites have other
// colours; the line is then found where it really enters.
bool alone_in_its_rows(const std::vector<InkPixel>& ink, const std::uint8_t* screen, int shift) {
  int left = kWidth, right = -1;
  std::array<bool, 256> colour{};
  for (const InkPixel& p : ink) {
    left = std::min<int>(left, p.x);
    right = std::max<int>(right, p.x);
    if (p.colour != 0) colour[p.colour] = true;
  }
  for (std::size_t i = 0; i < ink.size();) {  // row by row: the ink is sorted by row, then column
    const int y = ink[i].y + shift;
    std::size_t next = i;
    while (next < ink.size() && ink[next].y == ink[i].y) ++next;
    if (y >= kBandTop && y <= kBandBottom) {
      std::size_t k = i;
      for (int x = left; x <= right; ++x) {
        while (k < next && ink[k].x < x) ++k;
        const bool own = k < next && ink[k].x == x && ink[k].colour != 0;
        if (!own && colour[screen[y * kWidth + x]]) return false;
      }
    }
    i = next;
  }
  return true;
}

// Whether a line whose pixels are at `at` can be read through the DAC:
// some pixel of it and a neighbour of another colour index (the line's
// other ink, or what surrounds it) differ by more than one step of 64 in
// a primary. A fade to black or to white takes that away before the last
// step, though the indices on the screen stay as they were.
bool readable(const std::vector<int>& at, const std::uint8_t* screen, const DacTable& dac) {
  auto differ = [&](std::uint8_t a, std::uint8_t b) {
    for (int k = 0; k < 3; ++k) {
      const int d = dac[static_cast<std::size_t>(a) * 3 + static_cast<std::size_t>(k)] -
                    dac[static_cast<std::size_t>(b) * 3 + static_cast<std::size_t>(k)];
      if (d > 1 || d < -1) return true;
    }
    return false;
  };
  for (int i : at) {
    const std::uint8_t ink = screen[i];
    const int x = i % kWidth, y = i / kWidth;
    if ((x > 0 && differ(ink, screen[i - 1])) || (x + 1 < kWidth && differ(ink, screen[i + 1])) ||
        (y > 0 && differ(ink, screen[i - kWidth])) || (y + 1 < kHeight && differ(ink, screen[i + kWidth]))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string caption_text(const std::string& johab) { return collapse_blanks(johab_to_utf8(johab)); }

void CaptionTrack::line_drawn(const TextDrawn& line) {
  const std::string bytes(line.bytes);
  if (completed_ || caption_text(bytes).empty()) return;
  auto same = std::find_if(live_.begin(), live_.end(), [&](const Sighting& s) {
    return s.bytes == bytes && s.page == line.target && s.x == line.x;
  });
  if (same == live_.end()) {
    // Lines drawn and never shown are forgotten, the oldest first.
    constexpr std::size_t kMostLive = 512;
    if (live_.size() >= kMostLive) {
      auto unshown = std::find_if(live_.begin(), live_.end(), [](const Sighting& s) { return !s.was_shown; });
      if (unshown != live_.end()) live_.erase(unshown);
    }
    same = live_.emplace(live_.end());
    same->bytes = bytes;
    same->page = line.target;
    same->x = line.x;
  }
  same->ink.assign(line.ink.begin(), line.ink.end());
  const auto by_row = [](const InkPixel& a, const InkPixel& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
  if (!std::is_sorted(same->ink.begin(), same->ink.end(), by_row)) std::sort(same->ink.begin(), same->ink.end(), by_row);
  drawn_ = true;
}

bool CaptionTrack::on_screen(Sighting& s, const std::uint8_t* screen) {
  if (s.ink.empty()) return false;
  const int top = s.ink.front().y, bottom = s.ink.back().y;
  if (s.page == 0 || s.page == 1 || s.page >= 2) {
    s.top = top;  // the trapezoid keeps each row where it was
    return (s.page >= 2 ? through_trapezoid(s.ink, screen, at_) : as_it_stands(s.ink, screen, at_)).shown();
  }
  // Moved inside the band: near where it was last, else anywhere, the
  // lowest place first (lines come into the band from below), but not by
  // its last row alone at the top: one row of a line's lower edge cannot
  // be told from another's leaving there.
  auto at_shift = [&](int shift, bool first) {
    if (!in_band(s.ink, screen, shift, at_).shown()) return false;
    if (first && !alone_in_its_rows(s.ink, screen, shift)) return false;
    s.shift = shift;
    s.have_shift = true;
    s.top = top + shift;
    return true;
  };
  if (s.have_shift) {
    for (int d : {0, -1, 1}) {
      if (at_shift(s.shift + d, false)) return true;
    }
  }
  for (int shift = kBandBottom - top; shift > kBandTop - bottom; --shift) {
    if (at_shift(shift, true)) return true;
  }
  return false;
}

// A still screen's lines come and go together: while one of them can be
// read, all of them on the screen are shown (they are one text, and a fade
// reaches the lines over darker or lighter parts of a picture a few steps
// apart).
void CaptionTrack::refresh(const Vga& vga, Time t) {
  if (completed_) return;
  last_refresh_ = t;
  // Most refreshes show what the one before did (a scene draws 12 frames
  // a second): then every line is where it was.
  if (!screen_.changed(vga) && !drawn_) return;
  drawn_ = false;
  const std::uint8_t* screen = vga.mode == VideoMode::graphics ? vga.window.data() : nullptr;
  bool still_read = false;
  for (Sighting& s : live_) {
    s.held = screen && on_screen(s, screen);
    s.read = s.held && readable(at_, screen, vga.dac);
    still_read = still_read || (s.read && s.still());
  }
  bool change = false;
  for (auto it = live_.begin(); it != live_.end();) {
    const bool on = it->read || (it->held && it->still() && still_read);
    if (on && !it->shown) {
      it->shown = it->was_shown = true;
      it->caption = captions_.size();
      captions_.push_back({caption_text(it->bytes), t, kNever});
      change = true;
    } else if (!on && it->shown) {
      captions_[it->caption].end = t;
      it->shown = false;
      change = true;
    }
    // A line that was shown and has left the screen does not come back
    // (a crawl's lines, a scene's last picture); one faded out but still
    // there may be faded in again.
    if (!it->held && it->was_shown) {
      it = live_.erase(it);
      continue;
    }
    ++it;
  }
  if (!change) return;
  showing_.clear();
  for (const Sighting& s : live_) {
    if (s.shown) showing_.push_back({s.caption, s.top, s.still()});
  }
  std::sort(showing_.begin(), showing_.end(), [](const Shown& a, const Shown& b) { return a.caption < b.caption; });
  if (changed) changed(t);
}

void CaptionTrack::complete(Time end) {
  if (completed_) return;
  completed_ = true;
  for (Caption& c : captions_) {
    if (c.end == kNever) c.end = end;
  }
  live_.clear();
  showing_.clear();
  if (changed) changed(end);
}

}  // namespace vpc
