#include "quorl/sdl/CSdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include <signal.h>

#include "quorl/CConsole.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "quorl/sdl/GoneWindowErrors.h"

namespace {
// A signal handler reaches nothing but the process's own state: this flag is all it sets, and
// Pump turns it into an event.
volatile std::sig_atomic_t gTerminationSignal = 0;
// When the first of each signal (terminate, interrupt) came, in monotonic milliseconds (-1
// before). A program that does not answer it (a long render) is ended by a second one as by
// default, but only one that comes at least this long after: `timeout` sends its signal to the
// program and to its process group at once.
std::atomic<int64_t> gFirstSignalMs[2] = {-1, -1};
constexpr int64_t kSecondSignalGapMs = 1000;

void OnTerminationSignal(int signal) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t ms = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  std::atomic<int64_t>& firstMs = gFirstSignalMs[signal == SIGINT ? 1 : 0];
  const int64_t first = firstMs.load();
  if (first < 0) {
    firstMs.store(ms);
    gTerminationSignal = 1;
    return;
  }
  if (ms - first < kSecondSignalGapMs) return;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);  // delivered, as by default, once this handler returns
}

// Where no display answers, SDL falls back to drivers that draw where nobody sees: taken without
// being named on purpose (SDL_VIDEODRIVER), the program would run on, never shown.
constexpr const char* kScreenlessDrivers[] = {"offscreen", "dummy", "evdev"};

std::string DisplayVariableState(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::string(name) + " is not set";
  return std::string(name) + " \"" + value + "\" does not answer";
}

uint32_t Modifiers(SDL_Keymod m = SDL_GetModState()) {
  uint32_t out = 0;
  if (m & KMOD_SHIFT) out |= kModShift;
  if (m & KMOD_CTRL) out |= kModControl;
  if (m & KMOD_ALT) out |= kModOption;
  if (m & KMOD_GUI) out |= kModCommand;
  return out;
}

// The character of a key in the Windows character set (ASCII keys only; 0 for none).
uint32_t Character(SDL_Keycode k, uint32_t mods) {
  if (mods & (kModControl | kModOption | kModCommand)) return 0;
  if (k >= SDLK_a && k <= SDLK_z) return uint32_t((mods & kModShift) ? k - 32 : k);
  if (k == SDLK_RETURN) return 13;
  if (k == SDLK_BACKSPACE) return 8;
  if (k == SDLK_TAB) return 9;
  if (k == SDLK_ESCAPE) return 27;
  switch (k) {
    // The keypad's operators give their characters as the main keys do.
    case SDLK_KP_MULTIPLY:
      return '*';
    case SDLK_KP_DIVIDE:
      return '/';
    case SDLK_KP_PLUS:
      return '+';
    case SDLK_KP_MINUS:
      return '-';
    default:
      break;
  }
  if (k >= 32 && k < 127) return uint32_t(k);
  return 0;
}

// The Windows character of the first character of UTF-8 text beyond ASCII, 0 when it has none.
uint32_t WindowsCharacter(const char* text) {
  const auto* u = reinterpret_cast<const uint8_t*>(text);
  uint32_t cp = 0;
  if (u[0] >= 0xC2 && u[0] < 0xE0 && (u[1] & 0xC0) == 0x80)
    cp = ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
  else if (u[0] >= 0xE0 && u[0] < 0xF0 && (u[1] & 0xC0) == 0x80 && (u[2] & 0xC0) == 0x80)
    cp = ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
  if (cp >= 0xA0 && cp <= 0xFF) return cp;
  static const uint16_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (uint32_t i = 0; i < 32; ++i)
    if (cp != 0 && k80[i] == cp) return 0x80 + i;
  return 0;
}

// Whether text input is one printable ASCII character.
bool AsciiText(const char* text) {
  const auto* u = reinterpret_cast<const uint8_t*>(text);
  return u[0] >= 0x20 && u[0] < 0x7F && u[1] == 0;
}

// The character that text input gives: ASCII as it stands, else as above.
uint32_t TypedCharacter(const char* text) {
  return AsciiText(text) ? uint32_t(static_cast<unsigned char>(text[0])) : WindowsCharacter(text);
}

int32_t Button(uint8_t b) {
  if (b == SDL_BUTTON_LEFT) return 1;
  if (b == SDL_BUTTON_RIGHT) return 2;
  return 3;
}
}  // namespace

int32_t CSdlBackend::VirtualKey(int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return kVkF1 + (k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_BACKSPACE:
      return kVkBack;
    case SDLK_TAB:
      return kVkTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return kVkReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return kVkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return kVkControl;
    case SDLK_LALT:
    case SDLK_RALT:
      return kVkMenu;
    case SDLK_LGUI:
    case SDLK_RGUI:
      return kVkSystem;
    case SDLK_ESCAPE:
      return kVkEscape;
    case SDLK_SPACE:
      return kVkSpace;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_LEFT:
      return kVkLeft;
    case SDLK_UP:
      return kVkUp;
    case SDLK_RIGHT:
      return kVkRight;
    case SDLK_DOWN:
      return kVkDown;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return kVkDelete;
    case SDLK_KP_0:
      return 96;
    case SDLK_KP_MULTIPLY:
      return 106;
    case SDLK_KP_PLUS:
      return 107;
    case SDLK_KP_MINUS:
      return 109;
    case SDLK_KP_PERIOD:
      return 110;
    case SDLK_KP_DIVIDE:
      return 111;
    case SDLK_PLUS:
    case SDLK_EQUALS:
      return 187;
    case SDLK_COMMA:
      return 188;
    case SDLK_MINUS:
      return 189;
    case SDLK_PERIOD:
      return 190;
    case SDLK_SLASH:
      return 191;
    default:
      return 0;
  }
}

CSdlBackend::~CSdlBackend() {
  if (cursor_) SDL_FreeCursor(cursor_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // All of SDL goes, so that what it started on its own (the session bus) is closed too.
  if (initialised_) SDL_Quit();
}

void CSdlBackend::CatchTerminationSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Reads and writes under way go on.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int32_t CSdlBackend::Open(const std::string& title, int32_t width, int32_t height, int32_t scale) {
  scale = std::clamp(scale, 1, 4);
  scale_ = scale;
  // An event SDL sends to a window that has just gone (at quit, or a selection's requestor) must
  // not end the program by Xlib's default answer to errors.
  TolerateEventsToGoneWindows();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = SDL_GetError();
    return kResultNotValid;
  }
  initialised_ = true;
  if (std::string why = NoScreenReason(); !why.empty()) {
    error_ = "no display found (" + why + "): start the program in a desktop session";
    return kResultNotValid;
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                             height * scale, SDL_WINDOW_SHOWN);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  // Without a graphics card (a virtual display) the software renderer serves.
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  // Pointer positions come back in console pixels whatever the scale.
  if (renderer_) SDL_RenderSetLogicalSize(renderer_, width, height);
  if (renderer_)
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture_) {
    error_ = SDL_GetError();
    return kResultNotValid;
  }
  screen_ = ScreenSize();
  return kResultOK;
}

std::string CSdlBackend::NoScreenReason() {
  const char* named = std::getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((named && *named) || !driver) return {};
  for (const char* screenless : kScreenlessDrivers)
    if (SDL_strcasecmp(driver, screenless) == 0)
      return DisplayVariableState("DISPLAY") + ", " + DisplayVariableState("WAYLAND_DISPLAY");
  return {};
}

QPoint CSdlBackend::ScreenSize() const {
  SDL_DisplayMode mode;
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return {};
  return {mode.w, mode.h};
}

int32_t CSdlBackend::Resize(int32_t width, int32_t height) {
  if (!renderer_ || width < 1 || height < 1) return kResultNotValid;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) {
    error_ = SDL_GetError();
    return kResultNotValid;
  }
  SDL_DestroyTexture(texture_);
  texture_ = texture;
  SDL_SetWindowSize(window_, width * scale_, height * scale_);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  SDL_RenderSetLogicalSize(renderer_, width, height);
  return kResultOK;
}

bool CSdlBackend::Translate(const SDL_Event& e, QPoint pointer, bool relative, uint32_t modifiers,
                            CEvent& ev) {
  ev = CEvent();
  ev.when = QuorlClock::Milliseconds();
  ev.modifiers = modifiers;
  switch (e.type) {
    case SDL_QUIT:
      ev.kind = CEvent::kQuit;
      return true;
    case SDL_MOUSEMOTION:
      ev.kind = CEvent::kPointerMove;
      // In relative mode motion applies to the position the program last warped to.
      ev.where = relative ? QPoint{pointer.x + e.motion.xrel, pointer.y + e.motion.yrel}
                          : QPoint{e.motion.x, e.motion.y};
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? CEvent::kButtonDown : CEvent::kButtonUp;
      ev.button = Button(e.button.button);
      ev.where = relative ? pointer : QPoint{e.button.x, e.button.y};
      return true;
    case SDL_MOUSEWHEEL:
      ev.kind = CEvent::kWheel;
      ev.where = pointer;
      ev.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      return ev.wheel != 0;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      ev.kind = e.type == SDL_KEYDOWN ? CEvent::kKeyDown : CEvent::kKeyUp;
      ev.key = VirtualKey(e.key.keysym.sym);
      if (ev.kind == CEvent::kKeyDown) ev.character = Character(e.key.keysym.sym, modifiers);
      return ev.key != 0 || ev.character != 0;
    case SDL_TEXTINPUT:
      ev.kind = CEvent::kKeyDown;
      ev.character = TypedCharacter(e.text.text);
      return ev.character != 0;
    case SDL_DROPFILE:
      ev.kind = CEvent::kDropFile;
      if (e.drop.file) ev.path = e.drop.file;
      return true;
    default:
      return false;
  }
}

void CSdlBackend::Pump(CConsole& console) {
  if (gTerminationSignal) {
    gTerminationSignal = 0;
    CEvent ev;
    ev.kind = CEvent::kTerminate;
    ev.when = QuorlClock::Milliseconds();
    console.Post(ev);
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The screen changed (another mode, or the window moved to another display): the console
    // is told its new size once. Display and window events are where that shows.
    if (e.type == SDL_DISPLAYEVENT || e.type == SDL_WINDOWEVENT) {
      const QPoint screen = ScreenSize();
      if (screen.x > 0 && screen.y > 0 && !(screen == screen_)) {
        screen_ = screen;
        CEvent ev;
        ev.kind = CEvent::kDisplayChange;
        ev.when = QuorlClock::Milliseconds();
        ev.where = screen;
        console.Post(ev);
      }
    }
    if (e.type == SDL_DISPLAYEVENT) continue;
    if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) console.SetFrontProcess(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) console.SetFrontProcess(false);
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) console.InvalidateDesktop(console.Image().Bounds());
      continue;
    }
    CEvent ev;
    // A key carries the modifiers held when it went down: by now, later events of the same batch
    // may have released them (a chord typed within one frame).
    const bool key = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP;
    const uint32_t modifiers = key ? Modifiers(SDL_Keymod(e.key.keysym.mod)) : Modifiers();
    if (e.type == SDL_MOUSEMOTION) {
      const QPoint at{e.motion.x, e.motion.y};
      if (relative_) {
        HoldMotion(console, at);
        continue;
      }
      lastMotion_ = at;
    }
    bool wanted = Translate(e, console.PointerLoc(), relative_, modifiers, ev);
    if (e.type == SDL_DROPFILE && e.drop.file) SDL_free(e.drop.file);
    // ASCII text behind a key handed on with Ctrl, Alt or the system key is that key's, which
    // types nothing. Text with no key before it is typed on its own: a key code the keyboard map
    // has no key for (as remote desktops and automation tools send) comes as text alone.
    const uint32_t commandKeys = kModControl | kModOption | kModCommand;
    if (e.type == SDL_TEXTINPUT && keyBeforeText_ && AsciiText(e.text.text)) wanted = false;
    keyBeforeText_ = wanted && e.type == SDL_KEYDOWN && (modifiers & commandKeys);
    // A key that types comes with its text right behind it: the character is the one the
    // keyboard's layout gave (Shift+8 types '*' on one layout and '(' on another), not the
    // key's own.
    SDL_Event text;
    if (wanted && e.type == SDL_KEYDOWN && !(modifiers & commandKeys) &&
        SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        text.type == SDL_TEXTINPUT) {
      SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
      ev.character = TypedCharacter(text.text.text);
    }
    if (wanted) console.Post(ev);
  }
}

void CSdlBackend::Present(const CImage& image, const QRect& dirty) {
  if (!texture_) return;
  const QRect d = QIntersect(dirty, image.Bounds());
  if (QIsEmpty(d)) return;
  // The console's colour words are exactly ARGB8888.
  SDL_Rect r{d.left, d.top, d.Width(), d.Height()};
  SDL_UpdateTexture(texture_, &r, image.Pixels() + size_t(d.top) * image.Width() + d.left, image.RowBytes());
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void CSdlBackend::Idle(uint32_t ms) { SDL_WaitEventTimeout(nullptr, int(ms)); }

void CSdlBackend::WarpPointer(QPoint p) {
  if (window_ && !relative_) SDL_WarpMouseInWindow(window_, p.x, p.y);
}

void CSdlBackend::SetRelativeMode(bool on) {
  // The held pointer follows ordinary pointer motion: SDL's relative mode reads raw device input,
  // which pointers moved by XTest (remote desktops, automation) do not give in a usable form.
  if (on && !relative_) {
    holdBase_ = lastMotion_;
    warpPending_ = false;
  }
  relative_ = on;
}

void CSdlBackend::HoldMotion(CConsole& console, QPoint at) {
  lastMotion_ = at;
  if (warpPending_) {
    // Motion read before the warp took effect still measures from the old place.
    const bool arrived = std::abs(at.x - warpTarget_.x) <= 1 && std::abs(at.y - warpTarget_.y) <= 1;
    if (!arrived && ++staleMotions_ < kMaxStaleMotions) return;
    warpPending_ = false;
    holdBase_ = at;
    return;
  }
  const QPoint by{at.x - holdBase_.x, at.y - holdBase_.y};
  holdBase_ = at;
  if (by.x != 0 || by.y != 0) {
    CEvent ev;
    ev.kind = CEvent::kPointerMove;
    ev.when = QuorlClock::Milliseconds();
    ev.modifiers = Modifiers();
    const QPoint pointer = console.PointerLoc();
    ev.where = {pointer.x + by.x, pointer.y + by.y};
    console.Post(ev);
  }
  // Near the window's edge the pointer goes back to the middle, so that a long drag never meets
  // the edge.
  const int32_t w = console.Width(), h = console.Height();
  if (window_ && (at.x < kHoldEdge || at.y < kHoldEdge || at.x >= w - kHoldEdge || at.y >= h - kHoldEdge)) {
    warpTarget_ = {w / 2, h / 2};
    warpPending_ = true;
    staleMotions_ = 0;
    SDL_WarpMouseInWindow(window_, warpTarget_.x * scale_, warpTarget_.y * scale_);
  }
}

void CSdlBackend::SetPointerVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void CSdlBackend::SetCursorKind(int32_t kind) {
  static const SDL_SystemCursor kinds[] = {SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_WAIT,
                                           SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_HAND,
                                           SDL_SYSTEM_CURSOR_IBEAM,     SDL_SYSTEM_CURSOR_SIZEALL};
  if (kind < 0 || kind >= int32_t(std::size(kinds))) kind = 0;
  SDL_Cursor* c = SDL_CreateSystemCursor(kinds[kind]);
  if (!c) return;
  SDL_SetCursor(c);
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = c;
}

void CSdlBackend::SetCursorPicture(const CImage& picture, QPoint hotSpot) {
  // The console's colour words are ARGB8888, alpha the opacity of a cursor picture.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.Pixels()), picture.Width(),
                                         picture.Height(), 32, picture.RowBytes(), SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_Cursor* c = SDL_CreateColorCursor(surface, hotSpot.x, hotSpot.y);
  SDL_FreeSurface(surface);
  if (!c) return;
  SDL_SetCursor(c);
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = c;
}

bool CSdlBackend::SetClipboardText(const std::string& text) {
  return SDL_SetClipboardText(text.c_str()) == 0;
}

bool CSdlBackend::ClipboardText(std::string& out) {
  if (!SDL_HasClipboardText()) return false;
  char* t = SDL_GetClipboardText();
  if (!t) return false;
  out = t;
  SDL_free(t);
  return true;
}

void CSdlBackend::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void CSdlBackend::Minimise() {
  if (window_) SDL_MinimizeWindow(window_);
}

int32_t CSdlBackend::ReadScreen(CImage& out) {
  if (!renderer_) return kResultNotValid;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || out.Create(w, h) != 0) return kResultNotValid;
  // Drawn again first: after a present the back buffer need not hold the picture.
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.Pixels(), out.RowBytes()) == 0
             ? kResultOK
             : kResultNotValid;
}

std::string CSdlBackend::WindowHandle() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window_ || !SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  char handle[32];
  std::snprintf(handle, sizeof handle, "x11:%lx", static_cast<unsigned long>(info.info.x11.window));
  return handle;
}

void CSdlBackend::Raise() {
  if (!window_) return;
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}
