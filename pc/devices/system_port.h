// System control port B (0x61): speaker gate (bit 0) and speaker data
// (bit 1) as written, the memory-refresh request toggle on bit 4 and the
// timer 2 output on bit 5 as read.
#pragma once
#include <cstdint>

#include "pc/core/port_device.h"

namespace vpc {

class Core;
class SpeakerGate;

class SystemPort : public PortDevice {
 public:
  SystemPort(Core& core, SpeakerGate& speaker) : core_(core), speaker_(speaker) {}
  void attach();  // port 0x61

  // The refresh request flips every 1/65536 s: 32768 full periods a second.
  static constexpr std::int64_t kRefreshTogglesPerSecond = 65536;

  std::uint8_t speaker_bits() const { return latch_ & 0x03; }

  std::uint8_t port_read(std::uint16_t port) override;
  void port_write(std::uint16_t port, std::uint8_t value) override;

 private:
  Core& core_;
  SpeakerGate& speaker_;
  std::uint8_t latch_ = 0;  // bits 0-3 as last written
};

}  // namespace vpc
