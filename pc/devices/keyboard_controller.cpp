/*
 * Feeds queued bytes to the program through Core's scheduler. Both send and port_read can change
 * when the next byte is due, so each reschedules after updating the state that next_event looks
 * at.
 */
#include "pc/devices/keyboard_controller.h"

#include <algorithm>

#include "pc/core/core.h"

namespace vpc {

void KeyboardController::attach() {
  core_.map_ports(0x60, 0x60, this);
  core_.map_ports(0x64, 0x64, this);
  core_.add_timed(this);
}

void KeyboardController::send(std::uint8_t byte) {
  queue_.push_back(byte);
  ++sent_;
  core_.reschedule();
}

Time KeyboardController::next_event() const {
  // No event while a byte is unread, so on_event cannot overwrite it.
  if (full_ || queue_.empty()) return kNever;
  return ready_;
}

void KeyboardController::on_event(Time now) {
  output_ = queue_.front();
  queue_.pop_front();
  full_ = true;
  ready_ = now + kByteGap;
  irq_.raise();
}

std::uint8_t KeyboardController::port_read(std::uint16_t port) {
  if (port == 0x64) return full_ ? 0x1D : 0x1C;  // output buffer full, system flag
  if (full_) {
    full_ = false;
    ++taken_;
    ready_ = std::max(ready_, core_.now() + kByteGap);
    core_.reschedule();
  }
  // Reading again before the next byte arrives returns the old one.
  return output_;
}

void KeyboardController::port_write(std::uint16_t, std::uint8_t) {}

}  // namespace vpc
