// The virtual PC: one CPU (the program's main thread), its interrupt
// vectors and flag, the I/O bus with its devices, and machine time.
//
// Interrupts are delivered at safe points only: every port access, every
// cpu_idle() and every re-enabling of interrupts. Handlers are plain
// functions; a handler runs with interrupts disabled until it enables them.
#pragma once
#include <array>
#include <atomic>
#include <memory>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/devices/keyboard_controller.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/opl2_card.h"
#include "platform/devices/pic.h"
#include "platform/devices/pit.h"
#include "platform/devices/rtc.h"
#include "platform/devices/system_port.h"
#include "platform/devices/vga.h"
#include "platform/machine/port_device.h"
#include "platform/machine/time.h"

namespace vpc {

using Isr = void (*)();

enum class ClockMode { real, virtual_time };

class Frontend;
class SoundMixer;
class AudioOutput;

// Thrown at a safe point of the main flow once a quit was requested (the
// window closed, SIGINT, the run's time limit). The program's runner
// catches it and shuts the program down.
struct QuitRequest {};

class Machine {
 public:
  explicit Machine(ClockMode clock = ClockMode::virtual_time);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine(Machine&&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine the engine's calls go to.
  static Machine* current();
  static void set_current(Machine* m);

  // Bus.
  std::uint8_t in(std::uint16_t port);
  void out(std::uint16_t port, std::uint8_t value);
  void map_ports(std::uint16_t first, std::uint16_t last, PortDevice* device);

  // CPU.
  Isr vector(std::uint8_t n) const { return vectors_[n]; }
  void set_vector(std::uint8_t n, Isr isr) { vectors_[n] = isr; }
  void call_chained(Isr isr);   // pushf; call far
  bool disable_interrupts();    // cli; returns the previous flag
  void restore_interrupts(bool enabled);
  bool interrupts_enabled() const { return if_; }
  int interrupt_depth() const { return depth_; }
  void idle();                  // the body of every busy wait

  // Time.
  ClockMode clock_mode() const { return clock_; }
  Time now() const { return now_; }
  // The host time at which machine time t is due on the real clock.
  Time wall_time_of(Time t) const { return wall_origin_ + t; }
  // How often the real clock slept: once at most per refresh.
  std::uint64_t host_sleeps() const { return host_sleeps_; }
  void set_time_limit(Time t) { time_limit_ = t; }
  void add_timed(TimedDevice* device);
  void remove_timed(TimedDevice* device);
  void reschedule();            // a device's next event changed
  // Real clock: machine time now stands for wall time now. Called when the
  // program starts and after a host device took long to open, so the
  // program's first frames are not spent catching up with the open; and
  // when a refresh comes so late that the host must have stalled.
  void start_wall_clock();

  // Quit requests: safe to call from a signal handler.
  void request_quit() { quit_requested_.store(true, std::memory_order_relaxed); }
  bool quit_requested() const { return quit_requested_.load(std::memory_order_relaxed); }
  void defer_quit(bool deferred) { quit_deferred_ += deferred ? 1 : -1; }

  // The host's word to the user, one line (the host puts the program's
  // name in front); by default to standard error.
  std::function<void(const std::string&)> notice;
  void say(const std::string& line) const;
  // Something the user asked for could not be done (an output not
  // written, a program not started): say so once and end the run, whose
  // exit status is then a failure.
  void fail(const std::string& line);
  bool failed() const { return failed_; }

  // Hooks for the devices.
  void frame_ready(Time t);     // the VGA reached the end of a visible frame
  void speaker_changed();       // PIT channel 2 or the gate bits changed
  bool speaker_output_high() const;

  Frontend* frontend = nullptr;
  // Sound: the mixer renders what the card and the speaker do; the output
  // takes it at every refresh. Either may be absent.
  std::unique_ptr<SoundMixer> sound;
  AudioOutput* audio = nullptr;
  void set_opl_card(bool present);   // the AdLib card at 0x388 (present at power-on)
  void pump_audio();                 // hand what was rendered to the output
  void finish_audio();               // and, at the end, what the mixer still holds

  PicPair pic;
  Pit pit{*this};
  Rtc rtc{*this};
  Vga vga{*this};
  SystemPort system_port{*this};
  KeyboardController keyboard{*this};
  MouseDriver mouse;
  Opl2Card opl_card{*this};
  std::array<std::uint8_t, 256> bios_data{};  // segment 0040h
  bool break_pending = false;                 // Ctrl-Break seen, for DOS

  static constexpr int kMaxInterruptDepth = 16;

 private:
  void safe_point();
  void service_events();
  void deliver();
  void wait_for_wall(Time t);   // real clock: let the wall clock reach t
  void advance_to(Time t);
  void check_quit();

  ClockMode clock_;
  Time now_ = 0;
  Time next_due_ = kNever;
  Time time_limit_ = kNever;
  Time wall_origin_ = 0;
  std::uint64_t host_sleeps_ = 0;
  Time wake_latency_ = 0;       // how late the host's sleeps end, lately
  bool if_ = true;
  int depth_ = 0;
  bool servicing_ = false;
  std::atomic<bool> quit_requested_{false};
  bool quit_thrown_ = false;
  bool failed_ = false;
  int quit_deferred_ = 0;
  std::array<Isr, 256> vectors_{};
  std::array<PortDevice*, 65536> ports_{};
  std::vector<TimedDevice*> timed_;
  std::vector<std::int16_t> audio_buffer_;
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
