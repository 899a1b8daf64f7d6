// The board: the core with its devices attached, the machine's sound, the
// BIOS data area, and the one way up to the host. BIOS, DOS and devices
// talk to the board; only the board talks to the host.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/core/core.h"
#include "pc/devices/keyboard_controller.h"
#include "pc/devices/mouse_driver.h"
#include "pc/devices/opl2_card.h"
#include "pc/devices/pic.h"
#include "pc/devices/pit.h"
#include "pc/devices/rtc.h"
#include "pc/devices/speaker_gate.h"
#include "pc/devices/system_port.h"
#include "pc/devices/vga.h"
#include "pc/host.h"

namespace vpc {

class SoundMixer;

class Machine : public Core {
 public:
  explicit Machine(ClockMode clock = ClockMode::virtual_time);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine the engine's calls go to.
  static Machine* current();
  static void set_current(Machine* m);

  // The host this machine reports to (nothing: none, and the fallback
  // system). Its clock is the real clock's.
  void attach_host(Host* host);
  // What DOS asks for files, programs and the console, and where lines go:
  // the host's system, or the fallback one.
  HostSystem& system() const { return host_ ? *host_ : fallback_system(); }

  // The way up, for the BIOS, DOS and the devices.
  void say(const std::string& line);
  // Something the user asked for could not be done (an output not
  // written, a program not started): say so once and end the run, whose
  // exit status is then a failure.
  void fail(const std::string& line);
  bool failed() const { return failed_; }
  void mode_changed(VideoMode mode);
  // Before an exec: the sound so far handed over, then the host releases.
  void release_host();
  // DOS's overlay exec of a found program: released, then replaced by the
  // host; a start that fails is the run's failure.
  void replace_program(const std::string& path, const std::vector<std::string>& args);
  bool text_wanted() const { return host_ && host_->wants_text(); }
  void text_drawn(const TextDrawn& text);

  // Sound: the mixer renders what the card and the speaker do; the host
  // takes it at the first refresh after its sound interval. May be absent
  // (no sound is wanted).
  void install_sound(std::unique_ptr<SoundMixer> mixer);
  SoundMixer* sound() const { return sound_.get(); }
  void set_opl_card(bool present);   // the AdLib card at 0x388 (present at power-on)
  void pump_audio();                 // hand what was rendered to the host
  // Nothing hears the sound for now: the mixer may rest (SoundMixer::rest).
  void rest_sound();
  void finish_audio();               // and, at the end, what the mixer still holds

  PicPair pic;
  SpeakerGate speaker;
  Pit pit{*this, IrqLine{&pic, 0}, speaker};
  Rtc rtc{*this, IrqLine{&pic, 8}};
  Vga vga{*this};
  SystemPort system_port{*this, speaker};
  KeyboardController keyboard{*this, IrqLine{&pic, 1}};
  MouseDriver mouse;
  Opl2Card opl_card{*this};
  std::array<std::uint8_t, 256> bios_data{};  // segment 0040h
  bool break_pending = false;                 // Ctrl-Break seen, for DOS
  std::uint8_t dos_pending_scan = 0;          // DOS 07h: the second half of an extended key

 private:
  void frame_ready(Time t);
  void refresh_sound();  // at each refresh, before the real clock waits for it
  void opl_written(Time t, std::uint8_t reg, std::uint8_t value);
  void speaker_changed(const SpeakerGate::State& s);

  Host* host_ = nullptr;
  Host no_host_;
  std::unique_ptr<SoundMixer> sound_;
  std::vector<std::int16_t> audio_buffer_;
  Time sound_handed_ = 0;  // when the host last took the sound
  bool failed_ = false;
};

// While alive, a quit request waits (the program's shutdown uses it).
class QuitDeferral {
 public:
  QuitDeferral();
  ~QuitDeferral();
  QuitDeferral(const QuitDeferral&) = delete;
  QuitDeferral& operator=(const QuitDeferral&) = delete;
};

}  // namespace vpc
