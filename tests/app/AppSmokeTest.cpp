// The program in a real window under a virtual X display: screenshots of the splash screen and of
// the menu bar with its first menu open. ctest's "app_smoke_xvfb" gives it the display and the
// folder; anywhere else it is skipped.
#include <gtest/gtest.h>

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
  std::unique_ptr<CMenuWindow> open;
  CImage splash, bar;
};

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
    CConsoleMenuBar& bar = s->appl->MenuBar();
    s->open =
        std::make_unique<CMenuWindow>(*bar.Menu(0), QPoint{6, CConsoleMenuBar::kHeight}, &s->appl->Console());
    s->open->Show();
    s->open->ToFront();
  }
  if (s->beats == 30) {
    s->barShot = s->sdl->ReadScreen(s->bar) == 0;
    s->open.reset();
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
  ASSERT_TRUE(s.barShot);
  ASSERT_TRUE(WritePng(s.splash, std::string(dir) + "/app_splash.png"));
  ASSERT_TRUE(WritePng(s.bar, std::string(dir) + "/app_menu_bar.png"));
  // The splash sits in the middle of the window; the bar and its open menu at the top left.
  const QPoint middle{512, 384};
  EXPECT_NE(s.splash.Pixel(middle.x, middle.y) & 0xFFFFFF, appl.Console().BackgroundColor() & 0xFFFFFF);
  EXPECT_EQ(s.splash.Pixel(5, 5) & 0xFFFFFF, appl.Console().BackgroundColor() & 0xFFFFFF)
      << "no menu bar during start-up";
  EXPECT_NE(s.bar.Pixel(300, 5) & 0xFFFFFF, appl.Console().BackgroundColor() & 0xFFFFFF) << "menu bar";
  EXPECT_NE(s.bar.Pixel(20, CConsoleMenuBar::kHeight + 10) & 0xFFFFFF,
            appl.Console().BackgroundColor() & 0xFFFFFF)
      << "open menu";
}

}  // namespace
