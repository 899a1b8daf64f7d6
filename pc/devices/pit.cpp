/*
 * Derives the counters from machine time instead of stepping them: a channel keeps its divisor and
 * load time, and its count is computed when read or latched. Port writes gather the count bytes
 * and end in load(), which restarts the channel. Channel 0 also keeps the time of its next
 * interrupt, which the core asks for through next_event() and delivers through on_event(). Channel
 * 2 passes its divisor and start to the speaker gate.
 */
#include "pc/devices/pit.h"

#include "pc/core/core.h"
#include "pc/devices/speaker_gate.h"

namespace vpc {

Pit::Pit(Core& core, IrqLine irq0, SpeakerGate& speaker)
    : core_(core), pic_(irq0.pic), irq_(irq0.irq), speaker_(speaker) {
  next_irq_ = tick_time(0, 1, channels_[0].divisor, kPitInputHz);
}

void Pit::load(int n, std::uint32_t count) {
  Channel& c = channels_[n];
  c.divisor = count == 0 ? 65536 : count;
  c.start = core_.now();
  if (n == 0) {
    // The new count restarts the period at once, so the first interrupt comes one full divisor
    // after the load. The core must be told, as the event time it knew has changed.
    irq_index_ = 1;
    next_irq_ = tick_time(c.start, irq_index_, c.divisor, kPitInputHz);
    core_.reschedule();
  }
  if (n == 2) tone_changed();
}

void Pit::on_event(Time) {
  pic_->raise(irq_);
  ++irq_index_;
  // Computed from the load time and the number of periods, not from the previous tick, so rounding
  // does not build up.
  next_irq_ = tick_time(channels_[0].start, irq_index_, channels_[0].divisor, kPitInputHz);
}

void Pit::attach() {
  core_.map_ports(0x40, 0x43, this);
  core_.add_timed(this);
}

void Pit::tone_changed() { speaker_.set_tone(channels_[2].divisor, channels_[2].start); }

std::uint16_t Pit::current_count(int n) const {
  const Channel& c = channels_[n];
  const __int128 elapsed = static_cast<__int128>(core_.now() - c.start) * kPitInputHz / kSecond;
  // Counts from the divisor down to 1, then reloads: divisor 100 after 250 clocks gives 100 - 50 =
  // 50. A full 65536 reads as 0 in 16 bits.
  return static_cast<std::uint16_t>(c.divisor - static_cast<std::uint32_t>(elapsed % c.divisor));
}

std::uint8_t Pit::port_read(std::uint16_t port) {
  if (port == 0x43) return 0xFF;
  Channel& c = channels_[port - 0x40];
  const std::uint16_t value = c.latched ? c.latch : current_count(port - 0x40);
  std::uint8_t result;
  if (c.access == 1) {
    result = static_cast<std::uint8_t>(value);
    c.latched = false;
  } else if (c.access == 2) {
    result = static_cast<std::uint8_t>(value >> 8);
    c.latched = false;
  } else {
    result = static_cast<std::uint8_t>(c.read_high_next ? value >> 8 : value);
    // In low-then-high access the latch is held until the high byte is read, so both halves come
    // from the same count.
    if (c.read_high_next) c.latched = false;
    c.read_high_next = !c.read_high_next;
  }
  return result;
}

void Pit::port_write(std::uint16_t port, std::uint8_t value) {
  if (port == 0x43) {
    const int n = value >> 6;
    if (n == 3) return;  // read-back command: not used by the engine
    Channel& c = channels_[n];
    const int access = (value >> 4) & 3;
    if (access == 0) {  // counter latch
      c.latch = current_count(n);
      c.latched = true;
      c.read_high_next = false;
      return;
    }
    c.access = static_cast<std::uint8_t>(access);
    c.mode = static_cast<std::uint8_t>((value >> 1) & 7);
    c.write_high_next = false;
    c.read_high_next = false;
    if (n == 2) tone_changed();
    return;
  }
  const int n = port - 0x40;
  Channel& c = channels_[n];
  switch (c.access) {
    case 1:
      load(n, value);
      break;
    case 2:
      load(n, static_cast<std::uint32_t>(value) << 8);
      break;
    default:
      // The first byte is only kept; the old count runs on until the second arrives. Writing 0x34
      // and then 0x12 loads 0x1234.
      if (!c.write_high_next) {
        c.low_written = value;
        c.write_high_next = true;
      } else {
        c.write_high_next = false;
        load(n, c.low_written | (static_cast<std::uint32_t>(value) << 8));
      }
  }
}

}  // namespace vpc
