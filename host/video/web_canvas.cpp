#include "host/video/web_canvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/video/frame.h"
#include "host/input/key_feed.h"
#include "host/input/keys.h"
#include "pc/machine.h"

namespace vpc {

namespace {

// The page's side (web/qz-page.js): at every refresh, whether a new
// picture waits for the page's next animation frame. The page answers go
// on, go on ahead (the machine may run ahead of the wall clock: the
// picture stands and nothing sounds), wait (a hidden page, or a frame
// held for a picture) or stop; a wait ends when the page says so, with go
// on or stop.
enum PageAnswer { kGoOn = 0, kWait = 1, kStop = 2, kGoOnAhead = 3 };
EM_JS(int, qz_page_refresh, (int fresh, double frame), {
  return Module.qzRefresh ? Module.qzRefresh(!!fresh, frame) : 0;
});
EM_ASYNC_JS(int, qz_page_wait, (), {
  return Module.qzWait ? await Module.qzWait() : 0;
});
// The screen goes: the page draws the newest picture now, if it has not.
EM_JS(void, qz_page_release, (), {
  if (Module.qzRelease) Module.qzRelease();
});
EM_JS(void, qz_page_mode, (int graphics), {
  if (Module.qzMode) Module.qzMode(graphics);
});
// The caption frame shown now, its lines in reading order joined by new
// lines, in the programs' Korean and in the language asked for; `block`:
// a still screen's lines, to be shown whole (else a crawl's newest three);
// `due`: the host time (in the page's milliseconds) they are on screen from.
EM_JS(void, qz_page_captions, (const char* original, const char* text, int block, double due), {
  if (Module.qzCaptions) Module.qzCaptions(UTF8ToString(original), UTF8ToString(text), !!block, due);
});

// A browser key (KeyboardEvent.code) by the PC's name for it.
std::optional<KeyInfo> pc_key(const char* code) {
  const std::string c(code);
  if (c.size() == 4 && c.rfind("Key", 0) == 0) return find_key(std::string(1, static_cast<char>(c[3] - 'A' + 'a')));
  if (c.size() == 6 && c.rfind("Digit", 0) == 0) return find_key(c.substr(5));
  if (c.size() >= 2 && c[0] == 'F' && c[1] >= '1' && c[1] <= '9') return find_key("f" + c.substr(1));
  if (c.rfind("Numpad", 0) == 0 && c.size() == 7 && c[6] >= '0' && c[6] <= '9') return find_key("kp" + c.substr(6));
  static const struct {
    const char* code;
    const char* name;
  } table[] = {
      {"Escape", "esc"},          {"Enter", "enter"},           {"Backspace", "backspace"},
      {"Space", "space"},         {"Minus", "minus"},
      {"Equal", "equals"},        {"BracketLeft", "lbracket"},  {"BracketRight", "rbracket"},
      {"Backslash", "backslash"}, {"Semicolon", "semicolon"},   {"Quote", "quote"},
      {"Backquote", "backquote"}, {"Comma", "comma"},           {"Period", "period"},
      {"Slash", "slash"},         {"CapsLock", "capslock"},     {"ScrollLock", "scrolllock"},
      {"Insert", "insert"},       {"Home", "home"},             {"PageUp", "pageup"},
      {"Delete", "delete"},       {"End", "end"},               {"PageDown", "pagedown"},
      {"ArrowRight", "right"},    {"ArrowLeft", "left"},        {"ArrowDown", "down"},
      {"ArrowUp", "up"},          {"NumLock", "numlock"},       {"NumpadDivide", "kp_divide"},
      {"NumpadMultiply", "kp_multiply"}, {"NumpadSubtract", "kp_minus"}, {"NumpadAdd", "kp_plus"},
      {"NumpadEnter", "kp_enter"}, {"NumpadDecimal", "kp_period"}, {"ControlLeft", "lctrl"},
      {"ShiftLeft", "lshift"},    {"AltLeft", "lalt"},          {"MetaLeft", "lgui"},
      {"ControlRight", "rctrl"},  {"ShiftRight", "rshift"},     {"AltRight", "ralt"},
      {"MetaRight", "rgui"},      {"ContextMenu", "menu"},
  };
  for (const auto& entry : table) {
    if (c == entry.code) return find_key(entry.name);
  }
  return std::nullopt;
}

// Keys the browser keeps: any with Ctrl, Alt or Meta (zoom, reload, find,
// the address bar, back), those modifiers themselves, F5 (reload), F11
// (full screen) and F12 (the developer tools). The programs use none of
// them; on a PC they would end a scene like any other key, here the
// visitor's browser comes first.
bool browser_key(const EmscriptenKeyboardEvent& e) {
  if (e.ctrlKey || e.altKey || e.metaKey) return true;
  const std::string c(e.code);
  for (const char* prefix : {"Control", "Alt", "Meta"}) {
    if (c.rfind(prefix, 0) == 0) return true;
  }
  return c == "F5" || c == "F11" || c == "F12";
}

// Tab is not among the program's keys either: it moves the page's focus,
// so a keyboard user can always leave the picture. A release goes to the
// program only for a key it was given the press of, so a key pressed
// before Ctrl and let go after it is let go in the program too, and
// nothing the browser kept is ever released there.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* self) {
  auto* frontend = static_cast<WebCanvasFrontend*>(self);
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  if (down && browser_key(*e)) return EM_FALSE;  // not prevented: the browser's
  const auto key = pc_key(e->code);
  if (!key) return EM_FALSE;  // the page's, not the program's
  if (!frontend->key_changed(*key, down)) return EM_FALSE;
  return EM_TRUE;
}

// A tap (or a click) on the picture is a key: space, pressed and released.
void tap(WebCanvasFrontend* frontend) {
  const KeyInfo space = *find_key("space");
  frontend->key_changed(space, true);
  frontend->key_changed(space, false);
}
EM_BOOL on_touch(int, const EmscriptenTouchEvent*, void* self) {
  tap(static_cast<WebCanvasFrontend*>(self));
  return EM_TRUE;
}
EM_BOOL on_mouse(int, const EmscriptenMouseEvent*, void* self) {
  tap(static_cast<WebCanvasFrontend*>(self));
  return EM_TRUE;
}

// Keys reach the program while the stage (the picture's box) has the focus.
constexpr const char* kStage = "#stage";
constexpr const char* kCanvas = "#screen";
// On the virtual clock nothing sleeps: the page gets its turn this often.
constexpr double kVirtualYieldMs = 50;
// How far ahead of the wall clock a still, silent machine may run: its
// refreshes up to this far ahead are run in one wake, so the page wakes
// ten times a second, not seventy. A key pressed meanwhile is taken at
// the next refresh run, at most this much later than it would be.
constexpr Time kRunAhead = 100 * kMillisecond;
// A picture is drawn at the first animation frame this long after its
// refresh: the frame's time is when it began, a little before the page
// gets its turn.
constexpr Time kPresentLatency = 2 * kMillisecond;

// The screen the page's animation frames ask (one run at a time).
WebCanvasFrontend* presenting = nullptr;

// The page's milliseconds (performance.now(), the module's host clock).
double page_ms(Time t) { return static_cast<double>(t) / kMillisecond; }

}  // namespace

WebCanvasFrontend::WebCanvasFrontend(Machine& machine, KeyFeed& keys, CaptionSource captions)
    : machine_(machine), keys_(keys), picker_(kPresentLatency), captions_(std::move(captions)) {
  presenting = this;
  emscripten_set_keydown_callback(kStage, this, EM_TRUE, on_key);
  emscripten_set_keyup_callback(kStage, this, EM_TRUE, on_key);
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, on_touch);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, on_mouse);
  listening_ = true;
  last_yield_ms_ = emscripten_get_now();
}

WebCanvasFrontend::~WebCanvasFrontend() { release(); }

void WebCanvasFrontend::release() {
  if (!listening_) return;
  qz_page_release();
  presenting = nullptr;
  emscripten_html5_remove_all_event_listeners();
  listening_ = false;
  queued_.clear();
  held_.clear();
}

bool WebCanvasFrontend::key_changed(const KeyInfo& key, bool down) {
  const auto held = std::find(held_.begin(), held_.end(), key.name);
  if (down) {
    if (held == held_.end()) held_.push_back(key.name);
  } else {
    if (held == held_.end()) return false;
    held_.erase(held);
  }
  queued_.push_back({key, down});
  return true;
}

void WebCanvasFrontend::mode_changed(VideoMode mode) {
  change_.forget();  // the page draws the new mode's first picture whatever it holds
  // The page blanks its canvas: the pictures of the mode before are not drawn.
  picker_ = FramePicker(kPresentLatency);
  slots_.forget();
  touched_ = true;
  may_run_ahead_ = false;
  qz_page_mode(mode == VideoMode::graphics);
}

// A changed picture is converted once, into a buffer no waiting frame needs.
void WebCanvasFrontend::keep_picture(const Vga& vga) {
  std::uint32_t* picture = slots_.make_newest();
  convert_frame(vga, picture);
  for (std::uint32_t* p = picture; p != picture + kScreenPixels; ++p) {
    *p = (*p & 0xFF00FF00u) | ((*p >> 16) & 0xFFu) | ((*p & 0xFFu) << 16);  // RGBA bytes
  }
}

void WebCanvasFrontend::show_frame(const Vga& vga, Time t) {
  const std::int64_t number = frames_++;
  const bool fresh = vga.mode == VideoMode::graphics && change_.changed(vga);
  if (fresh) keep_picture(vga);
  // Its time on screen is the refresh's on the wall clock, which is ahead
  // of the host's while the machine runs ahead: the page holds it till then.
  // The virtual clock has no wall time: now.
  const Time due = machine_.clock_mode() == ClockMode::real ? machine_.wall_time_of(t) : host_now();
  if (slots_.newest() >= 0) picker_.add({number, due, slots_.newest()});
  if (captions_) {
    if (CaptionView view = captions_(); view != shown_captions_) {
      std::string original, text;
      for (const CaptionLine& line : view.lines) {
        original += (original.empty() ? "" : "\n") + line.original;
        text += (text.empty() ? "" : "\n") + line.text;
      }
      qz_page_captions(original.c_str(), text.c_str(), view.block, page_ms(due));
      shown_captions_ = std::move(view);
    }
  }
  int answer = qz_page_refresh(fresh, static_cast<double>(number));
  may_run_ahead_ = answer == kGoOnAhead;
  if (answer == kWait) {
    answer = qz_page_wait();
    // The wall clock went on while the machine waited: its time now stands
    // for the wall's now, as after a stall.
    if (machine_.clock_mode() == ClockMode::real) machine_.start_wall_clock();
  }
  if (answer == kStop) machine_.request_quit();  // as closing the window does
  if (!queued_.empty()) {
    const KeyEvent e = queued_.front();
    queued_.pop_front();
    if (e.down) {
      keys_.press(e.key);
    } else {
      keys_.release(e.key);
    }
  }
  if (machine_.clock_mode() == ClockMode::virtual_time) keep_page_alive();
}

// The machine's timeline is the same either way: only when the page gets
// its turn differs. The first refresh that changes the picture or sounds
// ends the batch (the page answers go on), and the machine waits for the
// wall clock again from the next.
void WebCanvasFrontend::wait_until(Time t) {
  if (may_run_ahead_ && t - host_now() <= kRunAhead) return;
  host_sleep_until(t);
}

const std::uint8_t* WebCanvasFrontend::present(Time refresh) {
  const auto frame = picker_.pick(refresh);
  if (!frame) return nullptr;
  shown_frame_ = frame->number;
  return reinterpret_cast<const std::uint8_t*>(slots_.show(frame->picture));
}

bool WebCanvasFrontend::picture_waiting() const { return slots_.first_new(picker_) != nullptr; }

void WebCanvasFrontend::keep_page_alive() {
  const double now = emscripten_get_now();
  if (now - last_yield_ms_ < kVirtualYieldMs) return;
  emscripten_sleep(0);
  last_yield_ms_ = emscripten_get_now();
}

}  // namespace vpc

// The page's presenter: at each animation frame (its time in the page's
// milliseconds; Infinity for the newest picture at once, as when the
// machine stops), the picture to draw or 0; whether another waits; the
// machine frame shown.
extern "C" {
EMSCRIPTEN_KEEPALIVE const std::uint8_t* qz_present(double refresh_ms) {
  using vpc::kMillisecond, vpc::Time;
  if (!vpc::presenting) return nullptr;
  const double limit = static_cast<double>(vpc::kNever / kMillisecond);
  const Time refresh = refresh_ms >= limit ? vpc::kNever : static_cast<Time>(refresh_ms * kMillisecond);
  return vpc::presenting->present(refresh);
}
EMSCRIPTEN_KEEPALIVE int qz_picture_waiting() { return vpc::presenting && vpc::presenting->picture_waiting(); }
EMSCRIPTEN_KEEPALIVE double qz_shown_frame() {
  return vpc::presenting ? static_cast<double>(vpc::presenting->shown_frame()) : -1;
}
}
