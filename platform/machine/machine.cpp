#include "platform/machine/machine.h"

#include <algorithm>
#include <cstdio>

#include "platform/bios/bios.h"
#include "platform/frontend/frontend.h"
#include "platform/machine/host_clock.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/mixer.h"

namespace vpc {

namespace {
Machine* g_current = nullptr;

// Real clock: between refreshes nothing outside sees the machine, so it runs
// event by event exactly as on the virtual clock, ahead of the wall clock;
// at each refresh (where the frame goes out, the sound device is fed and the
// host's events are taken) it sleeps until the wall clock gets there. A
// refresh reached this far behind the wall clock (the host stalled) is not
// caught up with: the wall clock starts again from it.
constexpr Time kMaxLag = 100 * kMillisecond;

void ignore_interrupt() {}
}  // namespace

Machine* Machine::current() { return g_current; }
void Machine::set_current(Machine* m) { g_current = m; }

Machine::Machine(ClockMode clock) : clock_(clock) {
  vectors_.fill(ignore_interrupt);
  map_ports(0x20, 0x21, &pic);
  map_ports(0xA0, 0xA1, &pic);
  map_ports(0x40, 0x43, &pit);
  map_ports(0x60, 0x60, &keyboard);
  map_ports(0x64, 0x64, &keyboard);
  map_ports(0x61, 0x61, &system_port);
  map_ports(0x70, 0x71, &rtc);
  map_ports(0x3C7, 0x3C9, &vga);
  map_ports(0x3DA, 0x3DA, &vga);
  set_opl_card(true);
  add_timed(&pit);
  add_timed(&rtc);
  add_timed(&vga);
  add_timed(&keyboard);
  bios_install(*this);
  wall_origin_ = host_now();
}

Machine::~Machine() {
  if (g_current == this) g_current = nullptr;
}

void Machine::map_ports(std::uint16_t first, std::uint16_t last, PortDevice* device) {
  for (std::uint32_t p = first; p <= last; ++p) ports_[p] = device;
}

// An access sees every event due by its time; interrupts are taken at the
// instruction boundary after it.
std::uint8_t Machine::in(std::uint16_t port) {
  now_ += kPortAccessCost;
  if (now_ >= next_due_ && !servicing_) service_events();
  PortDevice* d = ports_[port];
  const std::uint8_t value = d ? d->port_read(port) : 0xFF;  // open bus
  safe_point();
  return value;
}

void Machine::out(std::uint16_t port, std::uint8_t value) {
  now_ += kPortAccessCost;
  if (now_ >= next_due_ && !servicing_) service_events();
  if (PortDevice* d = ports_[port]) d->port_write(port, value);
  safe_point();
}

void Machine::call_chained(Isr isr) {
  const bool saved = if_;
  isr();
  if_ = saved;  // its iret pops the flags pushed for it
}

bool Machine::disable_interrupts() {
  const bool was = if_;
  if_ = false;
  return was;
}

void Machine::restore_interrupts(bool enabled) {
  if_ = enabled;
  if (if_ && pic.deliverable()) deliver();
}

void Machine::add_timed(TimedDevice* device) {
  timed_.push_back(device);
  reschedule();
}

void Machine::remove_timed(TimedDevice* device) {
  timed_.erase(std::remove(timed_.begin(), timed_.end(), device), timed_.end());
  reschedule();
}

void Machine::reschedule() {
  Time next = time_limit_;
  for (const TimedDevice* d : timed_) next = std::min(next, d->next_event());
  next_due_ = next;
}

inline void Machine::safe_point() {
  if (now_ >= next_due_ && !servicing_) service_events();
  if (if_ && pic.deliverable()) deliver();
  if (quit_requested_.load(std::memory_order_relaxed)) check_quit();
}

void Machine::service_events() {
  servicing_ = true;
  if (now_ >= time_limit_) {
    request_quit();
    time_limit_ = kNever;
  }
  for (;;) {
    TimedDevice* due = nullptr;
    Time at = kNever;
    for (TimedDevice* d : timed_) {
      const Time t = d->next_event();
      if (t < at) {
        at = t;
        due = d;
      }
    }
    if (!due || at > now_) break;
    if (due == &vga && clock_ == ClockMode::real) wait_for_wall(at);
    due->on_event(at);
  }
  servicing_ = false;
  reschedule();
}

void Machine::deliver() {
  while (if_ && depth_ < kMaxInterruptDepth) {
    const int v = pic.acknowledge();
    if (v < 0) break;
    if_ = false;  // the CPU clears IF on entry; iret brings it back
    ++depth_;
    vectors_[v]();
    --depth_;
    if_ = true;
  }
}

void Machine::advance_to(Time t) {
  while (now_ < t) {
    now_ = std::min(t, next_due_);
    if (now_ >= next_due_) service_events();
    if (if_ && pic.deliverable()) deliver();
  }
}

void Machine::start_wall_clock() { wall_origin_ = host_now() - now_; }

// A sleep ends late by the host's wake-up latency, and the frontend takes
// a while to put a picture out: the sleep aims that much earlier, so the
// frame is out at the refresh's wall time.
void Machine::wait_for_wall(Time t) {
  const Time host = host_now(), due = wall_time_of(t);
  const Time aim = due - wake_latency_ - (frontend ? frontend->presentation_time() : 0);
  if (host < aim) {
    host_sleep_until(aim);
    ++host_sleeps_;
    // Quick to come down, slow to go up: a wake-up delayed by a busy host
    // says little about the next one.
    const Time late = std::clamp<Time>(host_now() - aim, 0, kMillisecond);
    wake_latency_ += (late - wake_latency_) / (late < wake_latency_ ? 4 : 32);
  } else if (host - due > kMaxLag) {
    start_wall_clock();
  }
}

// The next event, as on the virtual clock: so a wait looks at every
// interrupt by itself, however far the wall clock has run on.
void Machine::idle() {
  if (now_ >= next_due_ && !servicing_) service_events();
  if (if_ && pic.deliverable()) {
    deliver();
  } else if (next_due_ != kNever) {
    advance_to(next_due_);
  }
  if (quit_requested_.load(std::memory_order_relaxed)) check_quit();
}

void Machine::say(const std::string& line) const {
  if (notice) {
    notice(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void Machine::fail(const std::string& line) {
  if (failed_) return;
  failed_ = true;
  say(line);
  request_quit();
}

void Machine::check_quit() {
  if (quit_thrown_ || quit_deferred_ > 0 || depth_ > 0) return;
  quit_thrown_ = true;
  if_ = true;
  throw QuitRequest{};
}

void Machine::set_opl_card(bool present) { map_ports(0x388, 0x389, present ? &opl_card : nullptr); }

void Machine::frame_ready(Time t) {
  if (frontend) frontend->show_frame(vga, t);
  pump_audio();
}

void Machine::pump_audio() {
  if (!sound || !audio) return;
  audio_buffer_.clear();
  sound->render_until(now_, audio_buffer_);
  audio->play(audio_buffer_);
}

void Machine::finish_audio() {
  pump_audio();
  if (!sound || !audio) return;
  audio_buffer_.clear();
  sound->finish(audio_buffer_);
  audio->play(audio_buffer_);
}

void Machine::speaker_changed() {
  if (!sound) return;
  const Pit::Channel& c = pit.channel(2);
  sound->speaker(now_, system_port.speaker_bits() == 3, c.divisor, c.start);
}

bool Machine::speaker_output_high() const {
  const Pit::Channel& c = pit.channel(2);
  const __int128 elapsed = static_cast<__int128>(now_ - c.start) * kPitInputHz / kSecond;
  return static_cast<std::uint32_t>(elapsed % c.divisor) < c.divisor / 2;
}

QuitDeferral::QuitDeferral() { Machine::current()->defer_quit(true); }
QuitDeferral::~QuitDeferral() { Machine::current()->defer_quit(false); }

}  // namespace vpc
