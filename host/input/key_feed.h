// Keys from the host to the keyboard controller. A program that looks for
// a key once a frame, and forgets keys on their release, misses a tap that
// is over within the frame; so by default a release waits until the
// program's handler has taken the press and the key has been down for
// kMinimumPress of machine time. Exact mode passes releases on at once.
#pragma once
#include <vector>

#include "host/input/keys.h"
#include "pc/core/port_device.h"

namespace vpc {

class Machine;

class KeyFeed : public TimedDevice {
 public:
  static constexpr Time kMinimumPress = 100 * kMillisecond;
  static constexpr Time kRecheck = kMillisecond;  // while the handler has not taken the press

  KeyFeed(Machine& machine, bool exact) : machine_(machine), exact_(exact) {}

  void press(const KeyInfo& key);    // also each typematic repeat
  void release(const KeyInfo& key);

  Time next_event() const override;
  void on_event(Time now) override;

 private:
  struct Down {
    KeyInfo key;
    Time pressed;
    std::uint64_t taken_after;  // the press is taken once the controller has given out this many bytes
    bool release_waiting = false;
  };
  bool may_release(const Down& d, Time now) const;
  void send(const std::vector<std::uint8_t>& bytes);

  Machine& machine_;
  bool exact_;
  std::vector<Down> down_;
};

}  // namespace vpc
