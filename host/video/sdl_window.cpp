#include "host/video/screen_change.h"
#include "host/video/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "host/video/caption_overlay.h"
#include "host/video/frame.h"
#include "host/video/picture_slots.h"
#include "host/input/key_feed.h"
#include "host/input/keys.h"
#include "host/video/present_thread.h"
#include "host/video/presenter.h"
#include "host/video/refresh_source.h"
#include "host/video/refresh_timeline.h"
#include "host/video/x11_display.h"
#include "host/util/paths.h"
#include "host/util/port_files.h"
#include "host/util/port_clock.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"

namespace vpc {

namespace {

// The host's key in the PC's terms: set-1 make code, and whether it is
// one of the extended keys that come after E0.
std::optional<KeyInfo> pc_key(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    return find_key(std::string(1, static_cast<char>('a' + (s - SDL_SCANCODE_A))));
  }
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) {
    return find_key(std::string(1, static_cast<char>('1' + (s - SDL_SCANCODE_1))));
  }
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return find_key("f" + std::to_string(1 + s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_0: return find_key("0");
    case SDL_SCANCODE_ESCAPE: return find_key("esc");
    case SDL_SCANCODE_RETURN: return find_key("enter");
    case SDL_SCANCODE_BACKSPACE: return find_key("backspace");
    case SDL_SCANCODE_TAB: return find_key("tab");
    case SDL_SCANCODE_SPACE: return find_key("space");
    case SDL_SCANCODE_MINUS: return find_key("minus");
    case SDL_SCANCODE_EQUALS: return find_key("equals");
    case SDL_SCANCODE_LEFTBRACKET: return find_key("lbracket");
    case SDL_SCANCODE_RIGHTBRACKET: return find_key("rbracket");
    case SDL_SCANCODE_BACKSLASH: return find_key("backslash");
    case SDL_SCANCODE_SEMICOLON: return find_key("semicolon");
    case SDL_SCANCODE_APOSTROPHE: return find_key("quote");
    case SDL_SCANCODE_GRAVE: return find_key("backquote");
    case SDL_SCANCODE_COMMA: return find_key("comma");
    case SDL_SCANCODE_PERIOD: return find_key("period");
    case SDL_SCANCODE_SLASH: return find_key("slash");
    case SDL_SCANCODE_CAPSLOCK: return find_key("capslock");
    case SDL_SCANCODE_F11: return find_key("f11");
    case SDL_SCANCODE_F12: return find_key("f12");
    case SDL_SCANCODE_SCROLLLOCK: return find_key("scrolllock");
    case SDL_SCANCODE_INSERT: return find_key("insert");
    case SDL_SCANCODE_HOME: return find_key("home");
    case SDL_SCANCODE_PAGEUP: return find_key("pageup");
    case SDL_SCANCODE_DELETE: return find_key("delete");
    case SDL_SCANCODE_END: return find_key("end");
    case SDL_SCANCODE_PAGEDOWN: return find_key("pagedown");
    case SDL_SCANCODE_RIGHT: return find_key("right");
    case SDL_SCANCODE_LEFT: return find_key("left");
    case SDL_SCANCODE_DOWN: return find_key("down");
    case SDL_SCANCODE_UP: return find_key("up");
    case SDL_SCANCODE_NUMLOCKCLEAR: return find_key("numlock");
    case SDL_SCANCODE_KP_DIVIDE: return find_key("kp_divide");
    case SDL_SCANCODE_KP_MULTIPLY: return find_key("kp_multiply");
    case SDL_SCANCODE_KP_MINUS: return find_key("kp_minus");
    case SDL_SCANCODE_KP_PLUS: return find_key("kp_plus");
    case SDL_SCANCODE_KP_ENTER: return find_key("kp_enter");
    case SDL_SCANCODE_KP_1: return find_key("kp1");
    case SDL_SCANCODE_KP_2: return find_key("kp2");
    case SDL_SCANCODE_KP_3: return find_key("kp3");
    case SDL_SCANCODE_KP_4: return find_key("kp4");
    case SDL_SCANCODE_KP_5: return find_key("kp5");
    case SDL_SCANCODE_KP_6: return find_key("kp6");
    case SDL_SCANCODE_KP_7: return find_key("kp7");
    case SDL_SCANCODE_KP_8: return find_key("kp8");
    case SDL_SCANCODE_KP_9: return find_key("kp9");
    case SDL_SCANCODE_KP_0: return find_key("kp0");
    case SDL_SCANCODE_KP_PERIOD: return find_key("kp_period");
    case SDL_SCANCODE_LCTRL: return find_key("lctrl");
    case SDL_SCANCODE_LSHIFT: return find_key("lshift");
    case SDL_SCANCODE_LALT: return find_key("lalt");
    case SDL_SCANCODE_LGUI: return find_key("lgui");
    case SDL_SCANCODE_RCTRL: return find_key("rctrl");
    case SDL_SCANCODE_RSHIFT: return find_key("rshift");
    case SDL_SCANCODE_RALT: return find_key("ralt");
    case SDL_SCANCODE_RGUI: return find_key("rgui");
    case SDL_SCANCODE_APPLICATION: return find_key("menu");
    default: return std::nullopt;
  }
}

// The name of the GL implementation behind a GL renderer, empty for others.
std::string gl_renderer_name(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return "";
  using GetString = const unsigned char* (*)(unsigned);  // glGetString
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(0x1F01) : nullptr;  // GL_RENDERER
  return name ? reinterpret_cast<const char*>(name) : "";
}

// Whether the host has a graphics device that GL could drive: without one
// GL can only be a software rasteriser, and asking takes it 100 ms or more
// to start.
bool host_has_gpu() {
  std::error_code ec;
  return std::filesystem::exists("/dev/dri", ec) || std::filesystem::exists("/dev/nvidia0", ec);
}

// A GPU's renderer when there is one. GL on a software rasteriser (Mesa's
// llvmpipe, softpipe, swrast) costs a core for what SDL's own software
// renderer does in a fraction of one, so that counts as no GPU.
SDL_Renderer* open_renderer(SDL_Window* window, bool& software) {
  // Else SDL puts a software renderer's window surface on a GL texture,
  // and the rasteriser is back.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* renderer = nullptr;
  if (host_has_gpu()) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    const std::string gl = renderer ? gl_renderer_name(renderer) : "";
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast"}) {
      if (gl.find(rasteriser) == std::string::npos) continue;
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
      break;
    }
  }
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  SDL_RendererInfo info{};
  software = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  return renderer;
}

std::string next_screenshot_name(const std::string& dir) {
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "qz-shot-%04d", n);
    const std::string base = dir + path_separator() + name;
    if (!std::filesystem::exists(path_from_utf8(base + ".png"))) return base;
  }
}

constexpr int kVolumeStep = 10;
// Reports older than this: the display stopped refreshing for us (the
// window hidden, minimised, on no screen); the machine's pace takes over.
constexpr Time kRefreshesStopped = 200 * kMillisecond;
// A picture handed over this long after a refresh is not seen there.
constexpr Time kPreviousRefreshPassed = kMillisecond;
// Looks at the refreshes closer together than this are one look.
constexpr Time kLookAgain = kMillisecond;
// SDL's event pump runs at least this often, events or not.
constexpr Time kPumpAnyway = 100 * kMillisecond;

}  // namespace

struct SdlWindowFrontend::Impl {
  Machine& machine;
  KeyFeed& keys;
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screen = nullptr;    // 320x200, what the DAC makes of the window
  SDL_Texture* prescaled = nullptr; // GPU: an integer multiple of it, for smooth scaling
  int prescale = 0;
  SDL_Texture* sized = nullptr;     // no GPU: the picture at its size on the window
  SDL_Point cleared_size{-1, -1};   // no GPU: the window's size when its borders were cleared
  bool shown = false;
  bool drawn_once = false;  // the first draw, made when the window first shows
  bool software = false;      // no GPU: we scale, SDL only copies
  bool dirty = true;          // the window needs drawing even if the screen did not change
  Time draw_time = 0;         // what drawing a new picture takes, lately
  ScreenChange last_drawn;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kScreenPixels);
  const std::uint32_t* on_screen = pixels.data();  // the picture drawn: `pixels`, or one of `slots`

  bool paused = false;
  bool muted = false;
  bool subtitles = options.subtitles;
  CaptionView captions_now;   // what the captions over the picture show
  CaptionOverlay overlay;
  int volume = -1;            // the master volume before the first change: the mixer's
  std::atomic<bool> display_lost = false;  // the X server went away: no more calls to it
  std::atomic<bool> lost_untold = false;   // found so by the presenting thread: told by the machine's
  std::string lost_why;
  // A GL renderer whose swap waits for the display's refresh presents on
  // a thread of its own; nothing when the window presents where the
  // machine runs.
  std::unique_ptr<PresentThread> presenter;

  // Paced to the display: the frames the machine made wait, converted,
  // for the refreshes that show them.
  std::unique_ptr<RefreshSource> refreshes;
  RefreshTimeline timeline;
  FramePicker picker{0};
  // Paced to the machine, for the log: each frame as it was handed over,
  // and the refresh after it shows it (as a compositor takes the newest).
  FramePicker handed{0};
  bool logging_refreshes = false;
  bool display_paced = false;   // as last decided: the display's refreshes are known and coming
  std::int64_t next_refresh = 0;  // the count of the first refresh not yet handed its frame
  Time last_read = -kSecond;      // when the refreshes were last looked at
  Time last_done = 0, frame_interval = 0;  // the latest frame's wall time, and the time since the one before
  std::function<bool()> events_waiting;  // on X11: whether the server sent anything
  Time last_pump = -kSecond;
  PictureSlots slots;
  std::int64_t frame_number = 0;  // of the next frame
  std::FILE* present_log = nullptr;
  Time log_origin = host_now();

  Impl(Machine& m, KeyFeed& k, const WindowOptions& o) : machine(m), keys(k), options(o) {}
  ~Impl() {
    if (present_log) std::fclose(present_log);
    if (display_lost) {  // nothing of it can be closed any more
      (void)refreshes.release();
      if (presenter) presenter.release()->abandon();
      return;
    }
    refreshes.reset();
    if (presenter) {  // the GL context goes back to this thread, for the renderer's end
      presenter->call([this] { SDL_GL_MakeCurrent(window, nullptr); });
      presenter.reset();
    }
    overlay.drop();
    if (sized) SDL_DestroyTexture(sized);
    if (prescaled) SDL_DestroyTexture(prescaled);
    if (screen) SDL_DestroyTexture(screen);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  SDL_Rect picture_rect() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (options.scaling == Scaling::integer) {
      const int k = std::max(1, std::min(w / kScreenWidth, h / 240));
      return {(w - kScreenWidth * k) / 2, (h - 240 * k) / 2, kScreenWidth * k, 240 * k};
    }
    // The largest 4:3 rectangle that fits.
    int pw = w, ph = w * 3 / 4;
    if (ph > h) {
      ph = h;
      pw = h * 4 / 3;
    }
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
  }

  void ensure_prescaled(const SDL_Rect& dst) {
    const int want = std::max(1, static_cast<int>(std::ceil(std::max(dst.w / 320.0, dst.h / 200.0))));
    if (want == prescale && prescaled) return;
    if (prescaled) SDL_DestroyTexture(prescaled);
    prescaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth * want,
                                  kScreenHeight * want);
    if (prescaled) SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
    prescale = want;
  }

  // Nearest scaling to the picture's place, done here: each of the 200
  // rows is scaled once and repeated, where SDL's stretch would work out
  // every pixel of the window.
  void draw_sized(const std::uint32_t* picture, const SDL_Rect& dst) {
    if (dst.w <= 0 || dst.h <= 0) return;
    int w = 0, h = 0;
    if (!sized || SDL_QueryTexture(sized, nullptr, nullptr, &w, &h) != 0 || w != dst.w || h != dst.h) {
      if (sized) SDL_DestroyTexture(sized);
      // In the window's own format when it has our layout (XRGB or ARGB):
      // SDL then copies rows instead of converting pixels.
      Uint32 format = SDL_GetWindowPixelFormat(window);
      if (format != SDL_PIXELFORMAT_RGB888) format = SDL_PIXELFORMAT_ARGB8888;
      sized = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, dst.w, dst.h);
      if (!sized) return;
    }
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sized, nullptr, &out, &pitch) != 0) return;
    scale_nearest(picture, kScreenWidth, kScreenHeight, static_cast<std::uint32_t*>(out), dst.w, dst.h,
                  pitch / 4);
    SDL_UnlockTexture(sized);
    SDL_RenderCopy(renderer, sized, nullptr, &dst);
  }

  // No GPU: the software renderer draws on the window's own surface, so the
  // picture is scaled straight onto it, where it goes out from; through a
  // texture it was written twice, once by us and once by SDL's copy. False
  // when the surface is not one of our layouts (XRGB or ARGB).
  bool draw_on_window_surface(const std::uint32_t* picture, const SDL_Rect& dst) {
    SDL_RenderFlush(renderer);  // what was asked of the renderer (a clear) lands first
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || dst.w <= 0 || dst.h <= 0 || dst.x < 0 || dst.y < 0 || dst.x + dst.w > surface->w ||
        dst.y + dst.h > surface->h) {
      return false;
    }
    const Uint32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const int stride = surface->pitch / 4;
    auto* out = static_cast<std::uint32_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(dst.y) * stride + dst.x;
    scale_nearest(picture, kScreenWidth, kScreenHeight, out, dst.w, dst.h, stride);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
  }

  // The picture on screen goes out: presented here, or handed to the
  // presenting thread.
  void draw() {
    if (presenter) {
      presenter->post(on_screen, captions_now);
      return;
    }
    paint(on_screen, captions_now);
    SDL_RenderPresent(renderer);
  }

  void paint(const std::uint32_t* picture, const CaptionView& captions) {
    overlay.set_view(captions);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    const SDL_Rect dst = picture_rect();
    if (software) {
      // One surface that keeps what was drawn: the borders need clearing
      // only when the window's size changed.
      SDL_Point size{};
      SDL_GetRendererOutputSize(renderer, &size.x, &size.y);
      if (size.x != cleared_size.x || size.y != cleared_size.y) SDL_RenderClear(renderer);
      cleared_size = size;
      if (!draw_on_window_surface(picture, dst)) draw_sized(picture, dst);
      overlay.draw(renderer, dst);
      return;
    }
    SDL_RenderClear(renderer);
    SDL_UpdateTexture(screen, nullptr, picture, kScreenWidth * 4);
    if (options.scaling == Scaling::smooth) ensure_prescaled(dst);
    if (options.scaling == Scaling::smooth && prescaled) {
      SDL_SetRenderTarget(renderer, prescaled);
      SDL_RenderCopy(renderer, screen, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_RenderCopy(renderer, prescaled, nullptr, &dst);
    } else {
      SDL_RenderCopy(renderer, screen, nullptr, &dst);
    }
    overlay.draw(renderer, dst);
  }

  // A GL renderer's swap waits for the display's refresh where the driver
  // can (a GPU's; Mesa's software rasteriser cannot, its swap never
  // waits): then it presents on a thread of its own, which takes the GL
  // context over.
  void present_with_vsync() {
    if (SDL_GL_SetSwapInterval(1) != 0 || SDL_GL_GetSwapInterval() == 0) return;
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_DisplayMode mode{};
    const int hz = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    presenter = std::make_unique<PresentThread>(
        [this](const std::uint32_t* picture, const CaptionView& captions) {
          if (display_lost) return;
          paint(picture, captions);
          SDL_RenderFlush(renderer);
        },
        [this] {
          if (!display_lost) SDL_GL_SwapWindow(window);
        },
        kSecond / hz);
  }

  // `f` with the renderer: here, or on the presenting thread.
  void with_renderer(const std::function<void()>& f) {
    if (presenter) {
      presenter->call(f);
    } else {
      f();
    }
  }

  // SDL's events come in: on X11 only when the server sent something, or
  // a while has passed (SDL keeps some work of its own for its pump), or
  // `always`. The presenting thread's renderer is left alone while it
  // paints and presents (its events wait for the next look).
  void pump(Time now, bool always) {
    std::unique_lock<std::mutex> held;
    if (presenter && !(held = presenter->renderer(false))) return;
    if (!always && events_waiting && now - last_pump < kPumpAnyway && !events_waiting()) return;
    last_pump = now;
    SDL_PumpEvents();
  }

  // For a change of the window that SDL tells the renderer of at once.
  std::unique_lock<std::mutex> hold_renderer() {
    return presenter ? presenter->renderer(true) : std::unique_lock<std::mutex>();
  }

  bool next_event(SDL_Event& e) { return SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; }

  // What drawing a picture takes, lately: as this one took, or as the
  // presenting thread paints.
  void drew(Time took) {
    if (presenter) {
      draw_time = presenter->paint_time();
      return;
    }
    draw_time += (std::min<Time>(took, 8 * kMillisecond) - draw_time) / 4;
  }

  // A lost display the presenting thread found is told here.
  bool gone() {
    if (lost_untold.exchange(false)) {
      machine.say(lost_why + "; the run ends");
      machine.request_quit();
    }
    return display_lost;
  }

  // Window coordinates to the driver's 640x200, through the picture's place.
  void move_mouse(int wx, int wy) {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const SDL_Rect r = picture_rect();
    if (ww <= 0 || wh <= 0 || r.w <= 0 || r.h <= 0) return;
    const double px = (wx * double(ow) / ww - r.x) / r.w, py = (wy * double(oh) / wh - r.y) / r.h;
    machine.mouse.host_move(static_cast<int>(px * 640), static_cast<int>(py * 200));
  }

  // Nothing to draw when neither the screen, the DAC nor the window changed
  // since the last refresh: most refreshes, at a scene's 12 frames a second.
  bool changed(const Vga& vga) {
    if (options.captions) {
      CaptionView view = subtitles ? options.captions() : CaptionView{};
      if (!(view == captions_now)) {
        captions_now = std::move(view);
        dirty = true;
      }
    }
    if (dirty) last_drawn.forget();
    dirty = false;
    return last_drawn.changed(vga, machine.mouse.cursor_shown());
  }

  // F12: the screen as the DAC shows it, 320x200; with Shift also the
  // window as shown. Numbered files in the screenshots folder.
  void screenshot(bool with_window) {
    const std::string dir = options.screenshot_dir.empty() ? user_screenshot_folder() : options.screenshot_dir;
    std::error_code ec;
    std::filesystem::create_directories(path_from_utf8(dir), ec);
    const std::string base = next_screenshot_name(dir);
    const auto problem = ec ? ec.message() : write_png(base + ".png", on_screen, kScreenWidth, kScreenHeight);
    if (problem) {
      machine.say("cannot save a screenshot in " + dir + ": " + *problem);
      return;
    }
    std::string saved = base + ".png";
    if (with_window) {
      int w = 0, h = 0;
      std::vector<std::uint32_t> shown;
      bool read = false;
      // Drawn again first: after a present what the renderer holds is undefined.
      with_renderer([&] {
        SDL_GetRendererOutputSize(renderer, &w, &h);
        shown.resize(static_cast<std::size_t>(w) * h);
        if (presenter) paint(on_screen, captions_now);
        read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), w * 4) == 0;
      });
      if (read && !write_png(base + "-window.png", shown.data(), w, h)) {
        saved += " and " + base + "-window.png";
      }
    }
    machine.say("screenshot saved to " + saved);
  }

  // The title tells what the window's own keys changed.
  void show_state() {
    std::string title = options.title;
    if (paused) title += " - paused (Pause or Alt+P goes on)";
    if (muted) {
      title += " - sound off";
    } else if (volume >= 0) {
      title += " - volume " + std::to_string(volume) + "%";
    }
    SDL_SetWindowTitle(window, title.c_str());
  }

  void set_volume(int percent, bool mute) {
    volume = std::clamp(percent, 0, 100);
    muted = mute;
    if (machine.sound()) machine.sound()->set_master_volume(muted ? 0 : volume);
    show_state();
  }

  void change_volume(int step) {
    if (volume < 0) volume = machine.sound() ? machine.sound()->master_volume() : 100;
    set_volume(volume + step, false);
  }

  // Keys the window keeps for itself; true when it took this one.
  bool window_key(const SDL_KeyboardEvent& k) {
    const bool down = k.type == SDL_KEYDOWN;
    const bool alt = k.keysym.mod & KMOD_ALT;
    const SDL_Scancode s = k.keysym.scancode;
    const bool fresh = down && !k.repeat;
    if (alt && s == SDL_SCANCODE_RETURN) {
      if (fresh) {
        const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        const auto held = hold_renderer();
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      return true;
    }
    if (s == SDL_SCANCODE_F12) {
      if (fresh) screenshot(k.keysym.mod & KMOD_SHIFT);
      return true;
    }
    if (s == SDL_SCANCODE_F9) {
      if (fresh) {
        subtitles = !subtitles;
        dirty = true;
      }
      return true;
    }
    if (s == SDL_SCANCODE_PAUSE || (alt && s == SDL_SCANCODE_P)) {
      if (fresh) {
        paused = !paused;
        show_state();
      }
      return true;
    }
    if (alt && (s == SDL_SCANCODE_MINUS || s == SDL_SCANCODE_KP_MINUS)) {
      if (down) change_volume(-kVolumeStep);
      return true;
    }
    if (alt && (s == SDL_SCANCODE_EQUALS || s == SDL_SCANCODE_KP_PLUS)) {
      if (down) change_volume(kVolumeStep);
      return true;
    }
    if (alt && s == SDL_SCANCODE_M) {
      if (fresh) {
        if (volume < 0) volume = machine.sound() ? machine.sound()->master_volume() : 100;
        set_volume(volume, !muted);
      }
      return true;
    }
    return false;
  }

  // Paused: the machine stands still until the user goes on or the run is
  // to end; the window keeps answering meanwhile.
  void wait_while_paused() {
    while (paused && !machine.quit_requested() && !gone()) {
      SDL_Event e;
      if (presenter) {  // its renderer's lock is only tried: no waiting in SDL's pump
        pump(host_now(), true);
        if (!next_event(e)) {
          host_sleep_until(host_now() + 10 * kMillisecond);
          continue;
        }
      } else if (!SDL_WaitEventTimeout(&e, 100)) {
        continue;
      }
      handle(e);
      if (dirty) draw();
      dirty = false;
    }
    machine.start_wall_clock();  // the pause is not time to make up
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        machine.request_quit();
        break;
      case SDL_WINDOWEVENT:
        dirty = true;  // resized, exposed, restored: draw again
        break;
      case SDL_MOUSEMOTION:
        move_mouse(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const std::uint16_t bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        const std::uint16_t b = machine.mouse.buttons();
        machine.mouse.host_buttons(static_cast<std::uint16_t>(e.type == SDL_MOUSEBUTTONDOWN ? b | bit : b & ~bit));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (window_key(e.key) || paused) break;
        if (const auto key = pc_key(e.key.keysym.scancode)) {
          if (e.type == SDL_KEYDOWN) {
            keys.press(*key);
          } else {
            keys.release(*key);
          }
        }
        break;
      }
      default:
        break;
    }
  }

  void log_present(Time at, std::int64_t number) {
    if (!present_log) return;
    if (std::fprintf(present_log, "%" PRId64 " %" PRId64 "\n", (at - log_origin) / kMicrosecond, number) < 0) {
      const std::string why = std::strerror(errno);  // before the message's allocations
      machine.fail("cannot write " + options.present_log + ": " + why);
      std::fclose(present_log);
      present_log = nullptr;
    }
  }

  // What the display reported, looked at once a wake-up: each look asks
  // the system (a read of the X connection), and the refreshes come at
  // most once a wake-up.
  void read_refreshes(Time now) {
    if (!refreshes || now - last_read < kLookAgain) return;
    last_read = now;
    refreshes->read(timeline);
  }

  // Whether the display's refreshes are known and still coming (on the
  // real clock); on the change from the machine's pace, the refreshes
  // count from now.
  bool paced_to_display(Time now) {
    // On the virtual clock frames have no wall time: each goes out as made.
    if (!refreshes || options.pacing != Pacing::display || machine.clock_mode() != ClockMode::real) return false;
    read_refreshes(now);
    const bool live =
        timeline.known() && (refreshes->silent_when_idle() || now - timeline.last_reported() < kRefreshesStopped);
    if (live && !display_paced) {
      logging_refreshes = false;
      // Handed over a fixed while before its refresh: time to draw, and
      // some for the system to take it, within the refresh period.
      const Time period = timeline.period();
      picker.set_latency(std::clamp<Time>(2 * draw_time + 2 * kMillisecond, kMillisecond, period * 3 / 4));
      next_refresh = timeline.count_at_or_after(now + picker.latency());
    }
    display_paced = live;
    return live;
  }

  Time handover(std::int64_t count) const { return timeline.time_of(count) - picker.latency(); }

  // Every refresh whose hand-over has come gets its frame (logged), and
  // the newest of them goes out if its picture is not the one shown.
  void hand_over_due(Time now) {
    if (handover(next_refresh) > now) return;
    // After a long wait (a pause, a stalled host) the refreshes missed
    // are let go.
    if (now - handover(next_refresh) > kSecond) next_refresh = timeline.count_at_or_after(now);
    std::optional<MachineFrame> shown;
    for (; handover(next_refresh) <= now; ++next_refresh) {
      const Time refresh = timeline.time_of(next_refresh);
      if (auto f = picker.pick(refresh)) shown = f;
      if (shown) log_present(refresh, shown->number);
    }
    if (!shown || (shown->picture == slots.shown() && !dirty)) return;
    if (const std::uint32_t* picture = slots.show(shown->picture)) on_screen = picture;
    dirty = false;
    const Time start = host_now();
    draw();
    drew(host_now() - start);
  }

  // The log of a window paced to the machine: a line per display refresh
  // where the refreshes are known, else one per frame at its hand-over.
  void log_machine_paced(std::int64_t number) {
    if (!present_log) return;
    const Time now = host_now();
    read_refreshes(now);
    if (!timeline.known()) {
      logging_refreshes = false;
      log_present(now, number);
      return;
    }
    handed.add({number, now, 0});
    if (!logging_refreshes) next_refresh = timeline.count_at_or_after(now);
    logging_refreshes = true;
    for (; timeline.time_of(next_refresh) <= now; ++next_refresh) {
      const Time refresh = timeline.time_of(next_refresh);
      if (const auto f = handed.pick(refresh)) log_present(refresh, f->number);
    }
  }

  // The next refresh that shows something new (a picture not on screen, or
  // a window to draw again); nothing while all shows the same.
  std::optional<std::int64_t> next_needed_refresh() const {
    const MachineFrame* fresh = slots.first_new(picker);
    if (!fresh && !dirty) return std::nullopt;
    std::int64_t count = next_refresh;
    if (fresh) count = std::max(count, timeline.count_at_or_after(fresh->done + picker.latency()));
    return count;
  }

  // A frame of the machine: converted once its picture changed, then it
  // waits for its refresh.
  void frame_for_display(const Vga& vga, Time t) {
    const bool redraw = dirty;  // kept for the hand-over: changed() takes it
    if (changed(vga) || slots.newest() < 0) {
      std::uint32_t* picture = slots.make_newest();
      convert_frame(vga, picture);
      machine.mouse.draw_cursor(picture);
      SDL_ShowCursor(machine.mouse.cursor_shown() ? SDL_DISABLE : SDL_ENABLE);
    }
    dirty = redraw;
    const Time done = machine.wall_time_of(t);
    frame_interval = done - last_done;
    last_done = done;
    picker.add({frame_number, done, slots.newest()});
  }

  // Whether the machine's next frame, due one frame after the last, is
  // one no refresh shows (the frame after it is made in time for the same
  // refresh: at 60 Hz ten of the machine's 70 a second). Such a frame is
  // made at once after the one before, not at a wake-up of its own; what
  // each refresh shows goes by the frames' own times, so it stays the same.
  bool next_frame_unseen() const {
    if (frame_interval <= 0 || frame_interval > kSecond / 24) return false;
    const Time next = last_done + frame_interval;
    const Time refresh = timeline.time_of(timeline.count_at_or_after(next + picker.latency()));
    return next + frame_interval + picker.latency() <= refresh;
  }

  // The window's events: SDL asks the system once, then hands out what it
  // got (SDL_PollEvent would ask again for each event, and once more).
  void poll() {
    if (display_lost) return;  // found so by the presenting thread: no more calls to the display
    pump(host_now(), false);
    SDL_Event e;
    while (next_event(e)) handle(e);
    if (paused) wait_while_paused();
  }
};

Result<std::unique_ptr<SdlWindowFrontend>> SdlWindowFrontend::open(Machine& machine, KeyFeed& keys,
                                                                   const WindowOptions& options) {
  const bool driver_chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
#ifndef _WIN32  // Windows always has its desktop
  if (!driver_chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    return Failure{"neither DISPLAY nor WAYLAND_DISPLAY is set"};
  }
#endif
  // Only X11 can answer: asked first, so the reason is the display's (SDL
  // would try the other drivers and say why the last one failed).
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!driver_chosen && !std::getenv("WAYLAND_DISPLAY")) {
    if (auto problem = x11_display_problem()) return Failure{*problem};
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Failure{SDL_GetError()};
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driver_chosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Failure{"only SDL's " + driver + " video driver is available"};
  }
  auto impl = std::make_unique<Impl>(machine, keys, options);
  const int scale = std::clamp(options.scale, 1, 16);
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kScreenWidth * scale, 240 * scale,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                      (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (impl->window) impl->renderer = open_renderer(impl->window, impl->software);
  if (impl->renderer) {
    impl->screen = SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     kScreenWidth, kScreenHeight);
  }
  if (!impl->screen) return Failure{SDL_GetError()};
  SDL_SetTextureScaleMode(impl->screen, SDL_ScaleModeNearest);
  if (!impl->software && !gl_renderer_name(impl->renderer).empty()) impl->present_with_vsync();
  machine.mouse.installed = true;  // a window has a mouse
  // The state from the first frame on: the volume as the settings made it.
  if (machine.sound()) impl->volume = machine.sound()->master_volume();
  impl->show_state();
  if (!options.present_log.empty()) {
    const auto log = open_output_file(options.present_log);
    if (!log) return Failure{"cannot write " + options.present_log + ": " + log.why()};
    impl->present_log = *log;
    // A line at a time: however the run ends, the log ends with a whole line.
    std::setvbuf(impl->present_log, nullptr, _IOLBF, BUFSIZ);
  }
  // Paced to the machine, the refreshes are known only for the log.
  if (options.pacing == Pacing::display || impl->present_log) {
    impl->refreshes = open_refresh_source(impl->window);
    if (!impl->refreshes && impl->presenter) impl->refreshes = impl->presenter->presents();
  }
  impl->events_waiting = x11_events_waiting(impl->window);
  Impl* raw = impl.get();
  watch_x11_connection(impl->window, [raw, machine_thread = std::this_thread::get_id()](const char* why) {
    if (std::this_thread::get_id() != machine_thread) {
      raw->lost_why = why;
      raw->lost_untold = true;
      raw->display_lost = true;
      return;
    }
    raw->display_lost = true;
    raw->machine.say(std::string(why) + "; the run ends");
    raw->machine.request_quit();
  });
  return std::unique_ptr<SdlWindowFrontend>(new SdlWindowFrontend(std::move(impl)));
}

SdlWindowFrontend::SdlWindowFrontend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindowFrontend::~SdlWindowFrontend() = default;

void SdlWindowFrontend::show_frame(const Vga& vga, Time t) {
  if (!impl_ || impl_->gone()) return;
  Impl& w = *impl_;
  const std::int64_t number = w.frame_number++;
  const Time now = host_now();
  if (w.shown && w.paced_to_display(now)) {
    w.frame_for_display(vga, t);
    w.hand_over_due(now);  // a machine behind its time may not wait at all
  } else if (w.shown) {
    // Back from the display's pace: the picture is made again here.
    if (w.slots.newest() >= 0) w.last_drawn.forget();
    if (w.changed(vga)) {
      convert_frame(vga, w.pixels.data());
      w.machine.mouse.draw_cursor(w.pixels.data());
      w.on_screen = w.pixels.data();
      SDL_ShowCursor(w.machine.mouse.cursor_shown() ? SDL_DISABLE : SDL_ENABLE);
      w.draw();
      w.drew(host_now() - now);
    }
    // What the display pacing kept is not on screen now, and the next
    // frame it takes is converted afresh.
    w.slots.forget();
    w.log_machine_paced(number);
  }
  w.poll();
}

// The machine's wait, with the refreshes that show something new handed
// over on the way; those that would show the picture on screen again
// wake nobody (they are logged at the next hand-over). A refresh whose
// hand-over comes before the machine's next frame shows a frame made
// already: it goes out at once, at the wake-up of the frame it shows,
// unless the refresh before it is still to come (it would be seen there,
// a refresh early); only then is there a wake-up of its own.
void SdlWindowFrontend::wait_until(Time t) {
  if (!impl_ || impl_->display_lost) {
    host_sleep_until(t);
    return;
  }
  Impl& w = *impl_;
  for (;;) {
    const Time now = host_now();
    if (!w.shown || !w.paced_to_display(now)) break;
    w.hand_over_due(now);
    const auto count = w.next_needed_refresh();
    if (!count || w.handover(*count) >= t) break;
    const Time previous_passed = w.timeline.time_of(*count - 1) + kPreviousRefreshPassed;
    if (now >= previous_passed) {
      w.hand_over_due(w.handover(*count));
    } else {
      host_sleep_until(std::min(w.handover(*count), previous_passed));
    }
  }
  if (w.display_paced && w.next_frame_unseen()) return;
  host_sleep_until(t);
}

Time SdlWindowFrontend::presentation_time() const {
  // Paced to the display, a frame is due at its refresh's hand-over, not
  // at its own time: the machine need not make it early.
  return impl_ && !impl_->display_paced ? impl_->draw_time : 0;
}

void SdlWindowFrontend::count_frames_from(std::int64_t number) {
  if (impl_) impl_->frame_number = number;
}

void SdlWindowFrontend::mode_changed(VideoMode mode) {
  if (!impl_ || impl_->display_lost) return;
  impl_->shown = mode == VideoMode::graphics;
  impl_->dirty = true;
  if (impl_->shown) {
    {
      const auto held = impl_->hold_renderer();
      SDL_ShowWindow(impl_->window);
      SDL_RaiseWindow(impl_->window);
    }
    // The first picture drawn on a new window costs most (the driver's
    // textures and buffers are made then): done now, with what is there.
    // A second draw, timed, tells the real clock from the first refresh
    // on how long before its wall time a picture must be begun.
    if (!impl_->drawn_once) {
      impl_->drawn_once = true;
      impl_->draw();
      const Time start = host_now();
      impl_->draw();
      impl_->draw_time = std::min<Time>(host_now() - start, 8 * kMillisecond);
    }
  } else {
    const auto held = impl_->hold_renderer();
    SDL_HideWindow(impl_->window);
  }
}

void SdlWindowFrontend::release() { impl_.reset(); }

}  // namespace vpc
