// A device on the I/O bus: it claims ports and answers reads and writes.
#pragma once
#include <cstdint>

#include "pc/core/time.h"

namespace vpc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t port_read(std::uint16_t port) = 0;
  virtual void port_write(std::uint16_t port, std::uint8_t value) = 0;
};

// A device with something to do at a machine time of its own (a timer
// running out, a retrace, a scripted key). The machine asks next_event()
// whenever it reschedules and calls on_event() once that time has come.
class TimedDevice {
 public:
  virtual ~TimedDevice() = default;
  virtual Time next_event() const = 0;
  virtual void on_event(Time now) = 0;
};

}  // namespace vpc
