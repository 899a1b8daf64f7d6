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

// The page's side (web/qz-page.js): a frame to draw (or none when the
// screen did not change) at every refresh. The page answers go on, wait
// (a hidden page, or a frame held for a picture) or stop; a wait ends
// when the page says so, with go on or stop.
enum PageAnswer { kGoOn = 0, kWait = 1, kStop = 2 };
EM_JS(int, qz_page_refresh, (const std::uint8_t* rgba, double frame), {
  return Module.qzRefresh ? Module.qzRefresh(rgba ? HEAPU8.subarray(rgba, rgba + 256000) : null, frame) : 0;
});
EM_ASYNC_JS(int, qz_page_wait, (), {
  return Module.qzWait ? await Module.qzWait() : 0;
});
EM_JS(void, qz_page_mode, (int graphics), {
  if (Module.qzMode) Module.qzMode(graphics);
});
// The caption frame shown now, its lines in reading order joined by new
// lines, in the programs' Korean and in the language asked for; `block`:
// a still screen's lines, to be shown whole (else a crawl's newest three).
EM_JS(void, qz_page_captions, (const char* original, const char* text, int block), {
  if (Module.qzCaptions) Module.qzCaptions(UTF8ToString(original), UTF8ToString(text), !!block);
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

}  // namespace

WebCanvasFrontend::WebCanvasFrontend(Machine& machine, KeyFeed& keys, CaptionSource captions)
    : machine_(machine), keys_(keys), pixels_(kScreenPixels), captions_(std::move(captions)) {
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
  touched_ = true;
  qz_page_mode(mode == VideoMode::graphics);
}

void WebCanvasFrontend::show_frame(const Vga& vga, Time) {
  const std::uint8_t* rgba = nullptr;
  if (vga.mode == VideoMode::graphics) {
    if (change_.changed(vga)) {
      convert_frame(vga, pixels_.data());
      for (std::uint32_t& p : pixels_) p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);  // RGBA bytes
      rgba = reinterpret_cast<const std::uint8_t*>(pixels_.data());
    }
  }
  if (captions_) {
    if (CaptionView view = captions_(); view != shown_captions_) {
      std::string original, text;
      for (const CaptionLine& line : view.lines) {
        original += (original.empty() ? "" : "\n") + line.original;
        text += (text.empty() ? "" : "\n") + line.text;
      }
      qz_page_captions(original.c_str(), text.c_str(), view.block);
      shown_captions_ = std::move(view);
    }
  }
  int answer = qz_page_refresh(rgba, static_cast<double>(frames_++));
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

void WebCanvasFrontend::keep_page_alive() {
  const double now = emscripten_get_now();
  if (now - last_yield_ms_ < kVirtualYieldMs) return;
  emscripten_sleep(0);
  last_yield_ms_ = emscripten_get_now();
}

}  // namespace vpc
