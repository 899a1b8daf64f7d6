#include "pc/machine.h"

#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/sound/mixer.h"

namespace vpc {

namespace {
Machine* g_current = nullptr;
}  // namespace

std::string Host::replace_program(const std::string&, const std::vector<std::string>&) {
  return "no host to start it on";
}

Machine* Machine::current() { return g_current; }
void Machine::set_current(Machine* m) { g_current = m; }

// Power-on: each device claims its ports and timers; the BIOS sets up its
// vectors and data area, then DOS (loaded by the BIOS, so it may use it)
// its own vector.
Machine::Machine(ClockMode clock) : Core(clock) {
  set_interrupt_source(&pic);
  pic.attach(*this);
  pit.attach();
  keyboard.attach();
  system_port.attach();
  rtc.attach();
  vga.attach();
  // The sound up to a refresh is out before the machine waits for it: the
  // device has it a refresh sooner than the picture.
  vga.before_refresh_wait = [this](Time) { refresh_sound(); };
  vga.on_refresh = [this](Time t) { frame_ready(t); };
  opl_card.on_write = [this](Time t, std::uint8_t reg, std::uint8_t value) { opl_written(t, reg, value); };
  speaker.on_change = [this](const SpeakerGate::State& s) { speaker_changed(s); };
  set_opl_card(true);
  set_wall_clock(&system());
  bios_install(*this);
  dos_install(*this);
}

Machine::~Machine() {
  if (g_current == this) g_current = nullptr;
}

void Machine::attach_host(Host* host) {
  host_ = host;
  set_wall_clock(&system());
}

void Machine::say(const std::string& line) { system().say(line); }

void Machine::fail(const std::string& line) {
  if (failed_) return;
  failed_ = true;
  say(line);
  request_quit();
}

void Machine::mode_changed(VideoMode mode) {
  if (host_) host_->mode_changed(mode);
}

void Machine::release_host() {
  finish_audio();
  if (host_) host_->release();
}

void Machine::replace_program(const std::string& path, const std::vector<std::string>& args) {
  release_host();
  // The program goes on to its end, as DOS returns from a start that
  // failed; the user hears why, and the run fails.
  const std::string why = (host_ ? host_ : &no_host_)->replace_program(path, args);
  fail("cannot start " + path + ": " + why);
}

void Machine::text_drawn(const TextDrawn& text) {
  if (host_) host_->text_drawn(text);
}

void Machine::install_sound(std::unique_ptr<SoundMixer> mixer) {
  sound_ = std::move(mixer);
}

void Machine::set_opl_card(bool present) {
  if (present) {
    opl_card.attach();
  } else {
    opl_card.detach();
  }
}

void Machine::frame_ready(Time t) {
  if (host_) host_->frame_ready(vga, t);
}

void Machine::refresh_sound() {
  if (!sound_ || !host_) return;
  if (now() - sound_handed_ >= host_->sound_interval()) {
    pump_audio();
  } else {
    sound_->render_to(now());
  }
}

void Machine::pump_audio() {
  if (!sound_ || !host_) return;
  sound_handed_ = now();
  audio_buffer_.clear();
  sound_->render_until(now(), audio_buffer_);
  host_->sound_ready(audio_buffer_, sound_->output_rate(), now());
}

void Machine::rest_sound() {
  if (sound_) sound_->rest(now());
}

void Machine::finish_audio() {
  pump_audio();
  if (!sound_ || !host_) return;
  audio_buffer_.clear();
  sound_->finish(audio_buffer_);
  host_->sound_ready(audio_buffer_, sound_->output_rate(), now());
}

void Machine::opl_written(Time t, std::uint8_t reg, std::uint8_t value) {
  if (sound_) sound_->opl_write(t, reg, value);
  if (host_) host_->opl_written(t, reg, value);
}

void Machine::speaker_changed(const SpeakerGate::State& s) {
  if (sound_) sound_->speaker(now(), s.on, s.divisor, s.start);
}

QuitDeferral::QuitDeferral() { Machine::current()->defer_quit(true); }
QuitDeferral::~QuitDeferral() { Machine::current()->defer_quit(false); }

}  // namespace vpc
