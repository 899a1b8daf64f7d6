// 8254 programmable interval timer: channel 0 drives IRQ 0, channel 2 the
// speaker. Ports 0x40-0x42 (counters) and 0x43 (control word).
#pragma once
#include <array>
#include <cstdint>

#include "pc/core/port_device.h"
#include "pc/devices/pic.h"

namespace vpc {

class Core;
class SpeakerGate;
struct IrqLine;

constexpr std::int64_t kPitInputHz = 1193182;

class Pit : public PortDevice, public TimedDevice {
 public:
  Pit(Core& core, IrqLine irq0, SpeakerGate& speaker);
  void attach();  // ports 0x40-0x43 and the channel 0 timer

  struct Channel {
    std::uint8_t mode = 3;
    std::uint8_t access = 3;        // 1 low byte, 2 high byte, 3 low then high
    std::uint32_t divisor = 65536;  // a programmed 0 counts 65536
    bool write_high_next = false;
    std::uint8_t low_written = 0;
    bool read_high_next = false;
    bool latched = false;
    std::uint16_t latch = 0;
    Time start = 0;                 // when the count was loaded
  };

  const Channel& channel(int n) const { return channels_[n]; }
  // Interrupts per second on IRQ 0 at the current channel 0 divisor.
  double channel0_rate() const { return double(kPitInputHz) / channels_[0].divisor; }

  std::uint8_t port_read(std::uint16_t port) override;
  void port_write(std::uint16_t port, std::uint8_t value) override;
  Time next_event() const override { return next_irq_; }
  void on_event(Time now) override;

 private:
  void load(int n, std::uint32_t count);
  void tone_changed();  // channel 2 drives the speaker gate
  std::uint16_t current_count(int n) const;

  Core& core_;
  PicPair* pic_;
  int irq_;
  SpeakerGate& speaker_;
  std::array<Channel, 3> channels_{};
  std::int64_t irq_index_ = 1;  // channel 0 periods since its load
  Time next_irq_;
};

}  // namespace vpc
