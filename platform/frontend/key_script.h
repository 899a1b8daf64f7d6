// Scripted keys for headless runs. A script is a list of entries
// separated by ';' or new lines, each "SECONDS ACTION [KEY [SECONDS]]" in
// machine time:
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
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/machine/port_device.h"

namespace vpc {

class Machine;

struct ScriptEvent {
  Time at;
  std::vector<std::uint8_t> bytes;  // empty with quit
  bool quit = false;
  bool mouse = false;               // a mouse entry: position and buttons below
  int mouse_x = 0, mouse_y = 0;
  std::uint16_t mouse_buttons = 0;
};

struct ScriptParse {
  std::vector<ScriptEvent> events;  // in time order
  std::string error;                // empty when the script is good
  bool uses_mouse = false;
};

ScriptParse parse_key_script(std::string_view text);

class KeyScript : public TimedDevice {
 public:
  KeyScript(Machine& machine, std::vector<ScriptEvent> events);
  Time next_event() const override;
  void on_event(Time now) override;

 private:
  Machine& machine_;
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace vpc
