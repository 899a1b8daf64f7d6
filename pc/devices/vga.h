// VGA in the two modes the programs use: the 64 KiB graphics window at
// segment A000h, the DAC (0x3C7 read index, 0x3C8 write index, 0x3C9 data)
// and input status register 1 (0x3DA) with the 70 Hz frame of mode 13h.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "pc/core/port_device.h"

namespace vpc {

class Core;

using DacTable = std::array<std::uint8_t, 768>;  // 6-bit red, green, blue

enum class VideoMode : std::uint8_t { text = 0x03, graphics = 0x13 };

class Vga : public PortDevice, public TimedDevice {
 public:
  explicit Vga(Core& core);
  void attach();  // ports 0x3C7-0x3C9 and 0x3DA, and the refresh timer

  // Told at the end of the visible part of each frame: first before the
  // real clock waits for the refresh's wall time, then at that time.
  std::function<void(Time)> before_refresh_wait;
  std::function<void(Time)> on_refresh;

  // 25.175 MHz dot clock, 800 dots by 449 lines: 70.086 frames a second.
  static constexpr std::int64_t kDotHz = 25175000;
  static constexpr std::int64_t kDotsPerLine = 800;
  static constexpr std::int64_t kLinesPerFrame = 449;
  static constexpr std::int64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;

  // Segment A000h: each machine has its own, so two machines in one
  // process draw on two screens.
  std::array<std::uint8_t, 65536> window{};
  DacTable dac{};
  VideoMode mode = VideoMode::text;

  // Mode 3's screen as at B800h: 80 x 25 cells, each a character and its
  // attribute; setting the mode blanks it (blank, attribute 7) and puts the
  // cursor home. The BIOS teletype writes at the cursor.
  static constexpr int kTextColumns = 80, kTextRows = 25;
  std::array<std::uint8_t, kTextColumns * kTextRows * 2> text{};
  int cursor_row = 0, cursor_column = 0;
  void teletype(std::uint8_t ch);  // CR, LF, BS and BEL as the BIOS takes them; scrolls at the bottom

  std::uint64_t frames_shown = 0;

  void set_mode(VideoMode m);        // what the BIOS mode set does to the card
  std::uint8_t input_status() const;

  std::uint8_t port_read(std::uint16_t port) override;
  void port_write(std::uint16_t port, std::uint8_t value) override;
  Time next_event() const override { return next_refresh_; }
  void on_event(Time now) override;  // end of the visible part of a frame

 private:
  Core& core_;
  std::uint8_t write_index_ = 0;
  std::uint8_t read_index_ = 0;
  std::uint8_t component_ = 0;       // red, green, blue within an entry
  bool reading_ = false;             // last index written was the read index
  std::int64_t frame_index_ = 0;
  Time next_refresh_;
};

// The BIOS's 256-colour default palette of mode 13h.
const DacTable& default_vga_palette();

}  // namespace vpc
