/*
 * Turns script text into events in time order and plays them on a machine. parse_key_script()
 * builds the list, and KeyScript walks it with next_ as machine time passes; taps and holds leave
 * entries in pending_ for what must follow later. next_event() gives the earliest time in either,
 * and on_event() starts what is due before it settles the pending entries. Only taps go through
 * the KeyFeed; presses, releases and holds send their scan codes straight to the keyboard.
 */
#include "host/input/key_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/input/key_feed.h"
#include "host/util/bounded_read.h"
#include "pc/machine.h"

namespace vpc {

namespace {

constexpr Time kTapLength = 100 * kMillisecond;
constexpr double kMaxSeconds = 1e6;

// Plain decimal seconds: digits with at most one point, nothing else.
bool parse_seconds(const std::string& s, Time& out) {
  if (s.empty() || s.size() > 20) return false;
  int points = 0, digits = 0;
  // Keeps out what strtod would also take: signs, exponents, hex numbers, "inf" and leading
  // blanks.
  for (char c : s) {
    if (c == '.') {
      ++points;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      ++digits;
    } else {
      return false;
    }
  }
  if (points > 1 || digits == 0) return false;
  const double v = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(v) || v > kMaxSeconds) return false;
  // Nanoseconds: "2.5" gives 2500000000, and the largest time allowed gives 1e15, well within 64
  // bits.
  out = static_cast<Time>(std::llround(v * 1e9));
  return true;
}

bool parse_int_in(const std::string& s, int lo, int hi, int& out) {
  // The limit of six digits keeps std::stoi from throwing on a number too large for int.
  if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return false;
  }
  out = std::stoi(s);
  return out >= lo && out <= hi;
}

}  // namespace

Result<ScriptParse> parse_key_script(std::string_view text) {
  ScriptParse result;
  std::string normalised(text);
  // Done before comments are cut, so a ';' ends a comment just as a new line does. Entry numbers
  // count blank and comment entries too.
  std::replace(normalised.begin(), normalised.end(), ';', '\n');
  std::istringstream lines(normalised);
  std::string line;
  int number = 0;
  using Kind = ScriptEvent::Kind;
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) -> Result<ScriptParse> {
      std::string shown = line.size() > 60 ? line.substr(0, 60) + "..." : line;
      return Failure{"key script entry " + std::to_string(number) + " (\"" + shown + "\"): " + why};
    };
    ScriptEvent e;
    if (!parse_seconds(w[0], e.at)) return fail("the time must be plain seconds from 0 to 1000000");
    const std::string action = w.size() > 1 ? w[1] : std::string();
    if (action == "quit") {
      if (w.size() != 2) return fail("expected: SECONDS quit");
      e.kind = Kind::quit;
      result.events.push_back(e);
      continue;
    }
    if (action == "mouse") {
      int buttons = 0;
      e.kind = Kind::mouse;
      if (w.size() != 5 || !parse_int_in(w[2], 0, 319, e.mouse_x) || !parse_int_in(w[3], 0, 199, e.mouse_y) ||
          !parse_int_in(w[4], 0, 3, buttons)) {
        return fail("expected: SECONDS mouse X Y BUTTONS (X 0-319, Y 0-199, BUTTONS 0-3)");
      }
      e.mouse_buttons = static_cast<std::uint16_t>(buttons);
      result.events.push_back(e);
      result.uses_mouse = true;
      continue;
    }
    if (w.size() < 3) return fail("expected: SECONDS tap|press|release|hold KEY");
    const auto key = find_key(w[2]);
    if (!key) return fail("unknown key '" + w[2] + "'");
    e.key = *key;
    if (action == "press" || action == "release" || action == "tap") {
      if (w.size() != 3) return fail("expected: SECONDS " + action + " KEY");
      e.kind = action == "press" ? Kind::press : action == "release" ? Kind::release : Kind::tap;
    } else if (action == "hold") {
      if (w.size() != 4 || !parse_seconds(w[3], e.length)) return fail("hold needs a length in plain seconds");
      e.kind = Kind::hold;
    } else {
      return fail("unknown action '" + action + "'");
    }
    result.events.push_back(e);
  }
  // Stable, so that entries with the same time run in the order they were written: a press and a
  // release both at 3 s stay a press, then a release.
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
  return result;
}

Result<std::string> read_key_script(const std::string& arg) {
  if (arg.empty() || arg[0] != '@') return arg;
  const std::string path = arg.substr(1);
  auto text = read_bounded_file(path);
  if (!text) return Failure{"cannot read the key script " + path + ": " + text.why()};
  return text;
}

KeyScript::KeyScript(Machine& machine, std::vector<ScriptEvent> events, KeyFeed* feed)
    : machine_(machine), feed_(feed), events_(std::move(events)) {}

// events_ is sorted, so its next entry is its earliest; pending_ is in no order and is searched
// whole. With both used up the answer is kNever.
Time KeyScript::next_event() const {
  Time next = next_ < events_.size() ? events_[next_].at : kNever;
  for (const Pending& p : pending_) next = std::min(next, p.at);
  return next;
}

void KeyScript::send(const std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t b : bytes) machine_.keyboard.send(b);
}

void KeyScript::start(const ScriptEvent& e) {
  using Kind = ScriptEvent::Kind;
  switch (e.kind) {
    case Kind::quit:
      machine_.request_quit();
      break;
    case Kind::mouse:
      // X is doubled, as a DOS mouse driver counts 640 steps across a 320-pixel screen: pixel 160
      // is passed as 320.
      machine_.mouse.host_move(e.mouse_x * 2, e.mouse_y);
      machine_.mouse.host_buttons(e.mouse_buttons);
      break;
    case Kind::press:
      send(make_bytes(e.key));
      break;
    case Kind::release:
      send(break_bytes(e.key));
      break;
    case Kind::tap:
      if (feed_) {
        feed_->press(e.key);
      } else {
        send(make_bytes(e.key));
      }
      // Counted from the event's own time, not from when it was handled, so a late call does not
      // lengthen the tap.
      pending_.push_back({e.at + kTapLength, Kind::release, e.key, 0});
      break;
    case Kind::hold:
      send(make_bytes(e.key));
      // For "4 hold enter 1.5" the first repeat is due at 4.5 s and the end at 5.5 s, which leaves
      // room for 11 repeats. A hold of 0.2 s is due at its end at once and never repeats.
      pending_.push_back({std::min(e.at + kRepeatDelayNs, e.at + e.length), Kind::hold, e.key, e.at + e.length});
      break;
  }
}

void KeyScript::on_event(Time now) {
  while (next_ < events_.size() && events_[next_].at <= now) start(events_[next_++]);
  // Entries that start() has just added are looked at in this same pass.
  for (std::size_t i = 0; i < pending_.size();) {
    Pending& p = pending_[i];
    if (p.at > now) {
      ++i;
      continue;
    }
    if (p.kind == ScriptEvent::Kind::release && feed_) {
      feed_->release(p.key);
    } else if (p.kind == ScriptEvent::Kind::hold && p.at < p.hold_end) {
      send(make_bytes(p.key));  // a typematic repeat
      p.at = std::min(p.at + kRepeatPeriodNs, p.hold_end);
      // The index stays, so the same hold is checked again: repeats that are overdue are all sent
      // now, and then the release if its end has passed too.
      continue;
    } else {
      // The end of a hold, or of a tap that has no feed.
      send(break_bytes(p.key));
    }
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace vpc
