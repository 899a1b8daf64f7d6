// The core of the virtual PC: one CPU (the program's main thread), its
// interrupt vectors and flag, the I/O bus, machine time and the scheduler
// of timed devices. It knows no device: devices claim ports and timers
// when they are attached, and hand interrupts in through `InterruptSource`.
//
// Interrupts are delivered at safe points only: every port access, every
// idle() and every re-enabling of interrupts. Handlers are plain
// functions; a handler runs with interrupts disabled until it enables them.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "pc/core/wall_clock.h"
#include "pc/core/port_device.h"
#include "pc/core/time.h"

namespace vpc {

using Isr = void (*)();

enum class ClockMode { real, virtual_time };

// Thrown at a safe point of the main flow once a quit was requested (the
// window closed, SIGINT, the run's time limit), or from inside handlers that
// kept the main flow from running for too long. The program's runner
// catches it and shuts the program down.
struct QuitRequest {};

// Where the CPU takes its interrupts from: the interrupt controller.
class InterruptSource {
 public:
  virtual ~InterruptSource() = default;
  virtual bool deliverable() const = 0;  // some unmasked request may interrupt now
  virtual int acknowledge() = 0;         // INTA: vector number, or -1 if none
  virtual void abandon_in_service() = 0; // the handlers in service will never end
};

class Core {
 public:
  explicit Core(ClockMode clock = ClockMode::virtual_time);
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Bus.
  std::uint8_t in(std::uint16_t port);
  void out(std::uint16_t port, std::uint8_t value);
  void map_ports(std::uint16_t first, std::uint16_t last, PortDevice* device);  // nullptr: open bus
  void set_interrupt_source(InterruptSource* source) { irq_ = source; }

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
  void set_time_limit(Time t) {  // kNever: none
    time_limit_ = t;
    reschedule();
  }
  void add_timed(TimedDevice* device);
  void remove_timed(TimedDevice* device);
  void reschedule();            // a device's next event changed
  // Real clock: machine time now stands for wall time now. Called when the
  // program starts and after a host device took long to open, so the
  // program's first frames are not spent catching up with the open; and
  // when a refresh comes so late that the host must have stalled.
  void start_wall_clock();
  // The moment something outside sees the machine (a refresh): on the real
  // clock the machine waits here until the wall clock reaches t.
  void pace_to_wall(Time t);
  // The date and time of day the machine's clock chip shows: on the real
  // clock the host's (when it has a calendar), else machine time since
  // midnight of kPowerOnDate, so a virtual run never depends on when it is
  // made.
  LocalTime time_of_day() const;
  static constexpr LocalTime kPowerOnDate{1995, 1, 1, 0, 0, 0, 0};  // a Sunday
  // The host's clock the real clock follows (default: a clock of no host).
  void set_wall_clock(WallClock* clock) { wall_ = clock ? clock : &default_wall_; }

  // Quit requests: safe to call from a signal handler.
  void request_quit() { quit_requested_.store(true, std::memory_order_relaxed); }
  bool quit_requested() const { return quit_requested_.load(std::memory_order_relaxed); }
  void defer_quit(bool deferred) { quit_deferred_ += deferred ? 1 : -1; }

  static constexpr int kMaxInterruptDepth = 16;
  // How long a quit waits, in machine time, for handlers to give the main
  // flow back before it abandons them.
  static constexpr Time kQuitWaitsForHandlers = 100 * kMillisecond;

 private:
  bool interrupt_waiting() const { return irq_ && irq_->deliverable(); }
  void safe_point();
  void service_events();
  void deliver();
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
  Time quit_waiting_since_ = kNever;
  int quit_deferred_ = 0;
  InterruptSource* irq_ = nullptr;
  WallClock default_wall_;
  WallClock* wall_ = &default_wall_;
  std::array<Isr, 256> vectors_{};
  std::array<PortDevice*, 65536> ports_{};
  std::vector<TimedDevice*> timed_;
};

}  // namespace vpc
