/*
 * Turns a script's text into timed events and plays them into the machine. parse_key_script
 * expands entries into events, stops at the first bad one and sorts the rest by time; KeyScript
 * then walks that list once, next_event giving the time of the event that on_event will carry out.
 */
#include "platform/frontend/key_script.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/frontend/keys.h"
#include "platform/machine/machine.h"

namespace vpc {

namespace {

constexpr Time kTapLength = 100 * kMillisecond;

// Takes the whole word or nothing: "2.5" gives 2500000000, "2.5s" fails. The limit of 1e6 seconds
// keeps the result within 1e15.
bool parse_seconds(const std::string& s, Time& out) {
  try {
    std::size_t used = 0;
    const double v = std::stod(s, &used);
    if (used != s.size() || !std::isfinite(v) || v < 0 || v > 1e6) return false;
    out = static_cast<Time>(std::llround(v * 1e9));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

ScriptParse parse_key_script(std::string_view text) {
  ScriptParse result;
  std::string normalised(text);
  // Done before comments are cut, so a ';' inside a comment ends it and what follows is read as an
  // entry.
  std::replace(normalised.begin(), normalised.end(), ';', '\n');
  std::istringstream lines(normalised);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      result.error = "key script entry " + std::to_string(number) + " (\"" + line + "\"): " + why;
      result.events.clear();
      return result;
    };
    Time at = 0;
    if (!parse_seconds(w[0], at)) return fail("bad time");
    const std::string& action = w.size() > 1 ? w[1] : std::string();
    if (action == "quit") {
      result.events.push_back({at, {}, true});
      continue;
    }
    if (action == "mouse") {
      ScriptEvent e{at, {}};
      e.mouse = true;
      try {
        if (w.size() != 5) throw std::invalid_argument("count");
        e.mouse_x = std::stoi(w[2]);
        e.mouse_y = std::stoi(w[3]);
        e.mouse_buttons = static_cast<std::uint16_t>(std::stoi(w[4]) & 3);
      } catch (...) {
        return fail("expected: SECONDS mouse X Y BUTTONS");
      }
      result.events.push_back(e);
      result.uses_mouse = true;
      continue;
    }
    if (w.size() < 3) return fail("expected: SECONDS tap|press|release|hold KEY");
    const auto key = find_key(w[2]);
    if (!key) return fail("unknown key '" + w[2] + "'");
    if (action == "press") {
      result.events.push_back({at, make_bytes(*key)});
    } else if (action == "release") {
      result.events.push_back({at, break_bytes(*key)});
    } else if (action == "tap") {
      result.events.push_back({at, make_bytes(*key)});
      result.events.push_back({at + kTapLength, break_bytes(*key)});
    } else if (action == "hold") {
      Time length = 0;
      if (w.size() < 4 || !parse_seconds(w[3], length)) return fail("hold needs a length in seconds");
      result.events.push_back({at, make_bytes(*key)});
      // Strictly before the release, so no repeat comes at or after it; a hold no longer than the
      // delay gives one make and one break.
      for (Time t = at + kRepeatDelayNs; t < at + length; t += kRepeatPeriodNs) {
        result.events.push_back({t, make_bytes(*key)});
      }
      result.events.push_back({at + length, break_bytes(*key)});
    } else {
      return fail("unknown action '" + action + "'");
    }
  }
  // The release of a tap or hold may fall after later entries. Equal times keep script order: a
  // tap at 1 releases at 1.1, ahead of a press written after it for 1.1.
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
  return result;
}

KeyScript::KeyScript(Machine& machine, std::vector<ScriptEvent> events)
    : machine_(machine), events_(std::move(events)) {}

Time KeyScript::next_event() const { return next_ < events_.size() ? events_[next_].at : kNever; }

// Needs an event left, that is, next_event not at kNever. Each call plays one event, so several at
// the same time take as many calls.
void KeyScript::on_event(Time) {
  const ScriptEvent& e = events_[next_++];
  if (e.quit) machine_.request_quit();
  if (e.mouse) {
    machine_.mouse.host_move(e.mouse_x * 2, e.mouse_y);
    machine_.mouse.host_buttons(e.mouse_buttons);
  }
  for (std::uint8_t b : e.bytes) machine_.keyboard.send(b);
}

}  // namespace vpc
