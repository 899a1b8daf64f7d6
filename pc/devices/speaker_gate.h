// The PC speaker's input: PIT channel 2's square wave through the two gate
// bits of system port B. Both bits set let the tone through; the port
// reads the channel's output back on bit 5.
#pragma once
#include <cstdint>
#include <functional>

#include "pc/core/time.h"

namespace vpc {

class SpeakerGate {
 public:
  struct State {
    bool on = false;               // both gate bits set
    std::uint32_t divisor = 65536;  // channel 2's count
    Time start = 0;                // when that count was loaded
  };

  // Channel 2 was loaded or reprogrammed.
  void set_tone(std::uint32_t divisor, Time start);
  // Port B's bits 0-1 as written.
  void set_gate(std::uint8_t bits);

  const State& state() const { return state_; }
  // Channel 2's output at machine time t: high for the first half of each period.
  bool output_high(Time t) const;

  // Told of every change, as the speaker would hear it.
  std::function<void(const State&)> on_change;

 private:
  State state_;
};

}  // namespace vpc
