// The program in a real window under a virtual X display: screenshots of the splash screen and of
// the menu bar with its first menu opened by a click on its title, taken from the display as a
// user would see it while the menu waits for the next click. ctest's "app_smoke_xvfb" gives it the
// display and the folder; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "ShellFixture.h"
#include "quorl/CConsoleMenuBar.h"
#include "quorl/CMenuWindow.h"
#include "quorl/PngWriter.h"
#include "quorl/sdl/CSdlBackend.h"

namespace {

struct Smoke {
  CMainAppl* appl = nullptr;
  CSdlBackend* sdl = nullptr;
  std::string folder;
  bool splashShot = false, barShot = false;
  int32_t beats = 0;
  // The user: clicks the first title, and while the menu is open reads the window off the
  // display, then presses Escape. It runs beside the program, which is inside the menu's loop.
  std::thread user;
  std::atomic<bool> userDone{false};
  bool openShot = false;
  unsigned long xWindow = 0;
  CImage splash, bar, closed;
};

void Push(Uint32 type, int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x, e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x, e.button.y = y;
  }
  SDL_PushEvent(&e);
}

// What the display shows of the window, through a connection of its own.
bool ReadWindow(unsigned long window, CImage& out) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XWindowAttributes a{};
  XImage* image = nullptr;
  if (XGetWindowAttributes(display, window, &a))
    image = XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (image) {
    out.Create(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) out.SetPixel(x, y, 0xFF000000u | uint32_t(XGetPixel(image, x, y)));
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return image != nullptr;
}

// The menu's face just inside its frame, below the title that is clicked.
constexpr QPoint kMenuFace{6 + 5, CConsoleMenuBar::kHeight + 5};
constexpr uint32_t kMenuFaceColour = 0xF7F8FA;

void User(Smoke* s) {
  using namespace std::chrono_literals;
  Push(SDL_MOUSEMOTION, 20, 10);
  std::this_thread::sleep_for(100ms);
  Push(SDL_MOUSEBUTTONDOWN, 20, 10);
  std::this_thread::sleep_for(80ms);
  Push(SDL_MOUSEBUTTONUP, 20, 10);
  // Released on the title: the menu stays open for the next click. The display is read until it
  // shows the menu; only a failing run waits out the deadline, and keeps what was shown then.
  const auto until = std::chrono::steady_clock::now() + 20s;
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < until) {
    shown = ReadWindow(s->xWindow, s->bar) &&
            (s->bar.Pixel(kMenuFace.x, kMenuFace.y) & 0xFFFFFF) == kMenuFaceColour;
    if (!shown) std::this_thread::sleep_for(20ms);
  }
  s->openShot = shown || ReadWindow(s->xWindow, s->bar);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.state = SDL_PRESSED;
  key.key.keysym.sym = SDLK_ESCAPE;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&key);
  key.type = SDL_KEYUP;
  key.key.state = SDL_RELEASED;
  SDL_PushEvent(&key);
  s->userDone = true;
}

// The splash waits in short sleeps: the first sleep well after it appeared takes its picture.
void SleepAndShoot(uint32_t ms, void* context) {
  auto* s = static_cast<Smoke*>(context);
  if (!s->splashShot && s->appl->FirstWindowAt() != 0 &&
      QuorlClock::Milliseconds() - s->appl->FirstWindowAt() > 400) {
    s->splashShot = s->sdl->ReadScreen(s->splash) == 0;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int32_t AfterStartUp(void* data, CCFEntryParms*) {
  auto* s = static_cast<Smoke*>(data);
  ++s->beats;
  if (s->beats == 5) s->appl->MoveCursorTo({20, 6});  // the bar shows under the pointer
  if (s->beats == 15) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GetWindowFromID(1);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
      s->xWindow = info.info.x11.window;
      s->user = std::thread(User, s);
    } else {
      s->userDone = true;
    }
  }
  // Heartbeats stop while the menu's own loop runs; they come back once Escape closed it.
  if (s->beats > 15 && s->userDone && s->beats < 1000) {
    s->beats = 1000;
    if (s->user.joinable()) s->user.join();
  }
  if (s->beats == 1010) {
    s->barShot = s->sdl->ReadScreen(s->closed) == 0;
    s->appl->Stop();
  }
  return 0;
}

TEST(AppSmoke, SplashThenMenuBarInTheWindow) {
  const char* dir = std::getenv("TARNVALE_SCREENSHOT_DIR");
  if (!dir || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  TempFolder config;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  auto backend = std::make_unique<CSdlBackend>();
  Smoke s;
  s.sdl = backend.get();
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(s.sdl->Open(CMainAppl::kTitle, 1024, 768), 0) << s.sdl->Error();
  CMainAppl appl(std::move(backend), 1024, 768);
  s.appl = &appl;
  const std::filesystem::path data(TARNVALE_DATA_DIR);
  appl.SetApplFolder(data.parent_path().string());
  appl.SetDataFolder(data.string());
  appl.SetFirstWindowHook([begin] {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
            .count();
    std::printf("first window after %lld ms\n", static_cast<long long>(ms));
  });
  QuorlClock::SetSleepHandler(&SleepAndShoot, &s);
  ASSERT_TRUE(appl.Loop().SubscribeToHCF(&s, &AfterStartUp));
  EXPECT_EQ(appl.Run(), 0) << appl.StartUpFailure();
  QuorlClock::SetSleepHandler(nullptr);

  ASSERT_TRUE(s.splashShot);
  ASSERT_NE(s.xWindow, 0ul) << "the window on the X display";
  ASSERT_TRUE(s.openShot);
  ASSERT_TRUE(s.barShot);
  ASSERT_TRUE(WritePng(s.splash, std::string(dir) + "/app_splash.png"));
  ASSERT_TRUE(WritePng(s.bar, std::string(dir) + "/app_menu_bar.png"));
  ASSERT_TRUE(WritePng(s.closed, std::string(dir) + "/app_menu_closed.png"));
  // The splash sits in the middle of the window; the bar and its open menu at the top left.
  const QPoint middle{512, 384};
  EXPECT_NE(s.splash.Pixel(middle.x, middle.y) & 0xFFFFFF, appl.Console().BackgroundColor() & 0xFFFFFF);
  EXPECT_EQ(s.splash.Pixel(5, 5) & 0xFFFFFF, appl.Console().BackgroundColor() & 0xFFFFFF)
      << "no menu bar during start-up";
  EXPECT_NE(s.bar.Pixel(300, 5) & 0xFFFFFF, appl.Console().BackgroundColor() & 0xFFFFFF) << "menu bar";
  // The menu's face, below the title that was clicked and released.
  const QPoint face = kMenuFace;
  EXPECT_EQ(s.bar.Pixel(face.x, face.y) & 0xFFFFFF, kMenuFaceColour) << "the menu stays open after the click";
  EXPECT_EQ(s.bar.Pixel(300, CConsoleMenuBar::kHeight + 5) & 0xFFFFFF,
            s.closed.Pixel(300, CConsoleMenuBar::kHeight + 5) & 0xFFFFFF)
      << "beside the menu nothing changed";
  EXPECT_NE(s.closed.Pixel(face.x, face.y) & 0xFFFFFF, kMenuFaceColour) << "Escape closed it";
}

}  // namespace
