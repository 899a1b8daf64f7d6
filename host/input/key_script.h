// Scripted keys for headless runs. A script is a list of entries
// separated by ';' or new lines, each "SECONDS ACTION [KEY [SECONDS]]" in
// machine time (plain decimal seconds, at most 1000000):
//   2.5 tap esc         press, and release 0.1 s later
//   3 press space       make code only
//   3.4 release space   break code only
//   4 hold enter 1.5    press, auto-repeat as a keyboard does, release after 1.5 s
//   9 quit              ask the program to end, as closing the window does
//   5 mouse 160 100 1   the mouse at screen pixel (160, 100), buttons 1
//                       (bit 0 left, bit 1 right); a script with mouse
//                       entries loads a mouse driver
// '#' starts a comment.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/input/keys.h"
#include "host/util/problem.h"
#include "pc/core/port_device.h"

namespace vpc {

class Machine;
class KeyFeed;

struct ScriptEvent {
  enum class Kind { press, release, tap, hold, quit, mouse };
  Time at = 0;
  Kind kind = Kind::press;
  KeyInfo key{};
  Time length = 0;                  // hold
  int mouse_x = 0, mouse_y = 0;     // mouse: screen pixel
  std::uint16_t mouse_buttons = 0;
};

struct ScriptParse {
  std::vector<ScriptEvent> events;  // in time order
  bool uses_mouse = false;
};

// The script's events, or what is wrong with its first bad entry.
Result<ScriptParse> parse_key_script(std::string_view text);
// The text of --keys: the script itself, or @FILE. What is wrong when the
// file cannot be read or is not a plain file of a script's size.
Result<std::string> read_key_script(const std::string& arg);

// Plays a script on a machine; a hold's repeats are made as they fall due.
class KeyScript : public TimedDevice {
 public:
  // A tap's release goes through `feed` when there is one.
  KeyScript(Machine& machine, std::vector<ScriptEvent> events, KeyFeed* feed = nullptr);
  Time next_event() const override;
  void on_event(Time now) override;

 private:
  struct Pending {
    Time at;
    ScriptEvent::Kind kind;  // press, release (of a tap: through the feed) or a hold's repeat
    KeyInfo key;
    Time hold_end;
  };
  void start(const ScriptEvent& e);
  void send(const std::vector<std::uint8_t>& bytes);

  Machine& machine_;
  KeyFeed* feed_;
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  std::vector<Pending> pending_;  // releases of taps, and repeating holds
};

}  // namespace vpc
