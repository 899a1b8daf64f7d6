#include "pc/core/core.h"

#include <algorithm>

namespace vpc {

namespace {

// Real clock: between refreshes nothing outside sees the machine, so it runs
// event by event exactly as on the virtual clock, ahead of the wall clock;
// at each refresh (where the frame goes out, the sound device is fed and the
// host's events are taken) it sleeps until the wall clock gets there. A
// refresh reached this far behind the wall clock (the host stalled) is not
// caught up with: the wall clock starts again from it.
constexpr Time kMaxLag = 100 * kMillisecond;

void ignore_interrupt() {}
}  // namespace

Core::Core(ClockMode clock) : clock_(clock) {
  vectors_.fill(ignore_interrupt);
  wall_origin_ = wall_->wall_now();
}

void Core::map_ports(std::uint16_t first, std::uint16_t last, PortDevice* device) {
  for (std::uint32_t p = first; p <= last; ++p) ports_[p] = device;
}

// An access sees every event due by its time; interrupts are taken at the
// instruction boundary after it.
std::uint8_t Core::in(std::uint16_t port) {
  now_ += kPortAccessCost;
  if (now_ >= next_due_ && !servicing_) service_events();
  PortDevice* d = ports_[port];
  const std::uint8_t value = d ? d->port_read(port) : 0xFF;  // open bus
  safe_point();
  return value;
}

void Core::out(std::uint16_t port, std::uint8_t value) {
  now_ += kPortAccessCost;
  if (now_ >= next_due_ && !servicing_) service_events();
  if (PortDevice* d = ports_[port]) d->port_write(port, value);
  safe_point();
}

void Core::call_chained(Isr isr) {
  const bool saved = if_;
  isr();
  if_ = saved;  // its iret pops the flags pushed for it
}

bool Core::disable_interrupts() {
  const bool was = if_;
  if_ = false;
  return was;
}

void Core::restore_interrupts(bool enabled) {
  if_ = enabled;
  if (if_ && interrupt_waiting()) deliver();
}

void Core::add_timed(TimedDevice* device) {
  timed_.push_back(device);
  reschedule();
}

void Core::remove_timed(TimedDevice* device) {
  timed_.erase(std::remove(timed_.begin(), timed_.end(), device), timed_.end());
  reschedule();
}

void Core::reschedule() {
  Time next = time_limit_;
  for (const TimedDevice* d : timed_) next = std::min(next, d->next_event());
  next_due_ = next;
}

inline void Core::safe_point() {
  if (now_ >= next_due_ && !servicing_) service_events();
  if (if_ && interrupt_waiting()) deliver();
  if (quit_requested_.load(std::memory_order_relaxed)) check_quit();
}

void Core::service_events() {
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
    due->on_event(at);
  }
  servicing_ = false;
  reschedule();
}

// One interrupt at a time: after its iret the interrupted code runs on to
// its next safe point before another is taken. So a request line that comes
// faster than its handler ends slows the interrupted code down (the main
// flow, or a handler that enabled interrupts) but never stops it.
void Core::deliver() {
  if (!if_ || depth_ >= kMaxInterruptDepth) return;
  const int v = irq_->acknowledge();
  if (v < 0) return;
  if_ = false;  // the CPU clears IF on entry; iret brings it back
  ++depth_;
  vectors_[v]();
  --depth_;
  if_ = true;
}

void Core::advance_to(Time t) {
  while (now_ < t) {
    now_ = std::min(t, next_due_);
    if (now_ >= next_due_) service_events();
    if (if_ && interrupt_waiting()) deliver();
  }
}

namespace {

// The civil date `days` after 1970-01-01 (proleptic Gregorian).
LocalTime date_of(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  LocalTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  return t;
}

// Days from 1970-01-01 to a civil date.
std::int64_t days_of(int year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

LocalTime Core::time_of_day() const {
  if (clock_ == ClockMode::real) {
    if (auto host = wall_->local_time()) return *host;
  }
  const std::int64_t seconds = now_ / kSecond;
  const std::int64_t days = days_of(kPowerOnDate.year, kPowerOnDate.month, kPowerOnDate.day) + seconds / 86400;
  LocalTime t = date_of(days);
  t.hour = static_cast<int>(seconds / 3600 % 24);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  t.weekday = static_cast<int>((days + 4) % 7);  // 1970-01-01 was a Thursday
  return t;
}

void Core::start_wall_clock() { wall_origin_ = wall_->wall_now() - now_; }

// A sleep ends late by the host's wake-up latency, and the frontend takes
// a while to put a picture out: the sleep aims that much earlier, so the
// frame is out at the refresh's wall time.
void Core::pace_to_wall(Time t) {
  if (clock_ != ClockMode::real) return;
  const Time host = wall_->wall_now(), due = wall_time_of(t);
  const Time aim = due - wake_latency_ - wall_->presentation_time();
  if (host < aim) {
    wall_->sleep_until(aim);
    ++host_sleeps_;
    // Quick to come down, slow to go up: a wake-up delayed by a busy host
    // says little about the next one.
    const Time late = std::clamp<Time>(wall_->wall_now() - aim, 0, kMillisecond);
    wake_latency_ += (late - wake_latency_) / (late < wake_latency_ ? 4 : 32);
  } else if (host - due > kMaxLag) {
    start_wall_clock();
  }
}

// The next event, as on the virtual clock: so a wait looks at every
// interrupt by itself, however far the wall clock has run on.
void Core::idle() {
  if (now_ >= next_due_ && !servicing_) service_events();
  if (if_ && interrupt_waiting()) {
    deliver();
  } else if (next_due_ != kNever) {
    advance_to(next_due_);
  }
  if (quit_requested_.load(std::memory_order_relaxed)) check_quit();
}

// A quit is thrown in the main flow. A handler that never ends (a song's
// callback that always has more to catch up with) would keep it from there
// for ever: once a quit has waited that long inside handlers, they are
// abandoned, their interrupts ended at the controller, and the quit goes
// up through them to the main flow's shutdown.
void Core::check_quit() {
  if (quit_thrown_ || quit_deferred_ > 0) return;
  if (depth_ > 0) {
    if (quit_waiting_since_ == kNever) quit_waiting_since_ = now_;
    if (now_ - quit_waiting_since_ < kQuitWaitsForHandlers) return;
    depth_ = 0;
    if (irq_) irq_->abandon_in_service();
  }
  quit_thrown_ = true;
  if_ = true;
  throw QuitRequest{};
}

}  // namespace vpc
