/*
 * Combines channel 2's tone with the gate bits and reports each setting to on_change, while the
 * wave's level is computed on demand from the time since the load.
 */
#include "pc/devices/speaker_gate.h"

#include "pc/devices/pit.h"

namespace vpc {

void SpeakerGate::set_tone(std::uint32_t divisor, Time start) {
  state_.divisor = divisor;
  state_.start = start;
  if (on_change) on_change(state_);
}

void SpeakerGate::set_gate(std::uint8_t bits) {
  state_.on = bits == 3;
  if (on_change) on_change(state_);
}

bool SpeakerGate::output_high(Time t) const {
  const __int128 elapsed = static_cast<__int128>(t - state_.start) * kPitInputHz / kSecond;
  // The divisor must not be zero. An odd one has the shorter half high: 5 gives 2 clocks high and
  // 3 low.
  return static_cast<std::uint32_t>(elapsed % state_.divisor) < state_.divisor / 2;
}

}  // namespace vpc
