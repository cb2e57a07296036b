#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "quorl/CConsoleMenuBar.h"
#include "quorl/CNativeMenu.h"

namespace {

using StartUp = ShellTest;

TEST_F(StartUp, SplashThenFourMenusOfTheMenuBar) {
  const uint32_t start = QuorlClock::Milliseconds();
  uint32_t firstPass = 0;
  appl.Loop().SubscribeToHCF(&firstPass, [](void* data, int32_t) {
    auto* at = static_cast<uint32_t*>(data);
    if (*at == 0) *at = QuorlClock::Milliseconds();
    return 0;
  });
  std::vector<std::string> titles;
  int32_t tables = 0;
  script.WaitMs(5800).Then([&](CConsole&) {
    for (int i = 0; i < appl.MenuBar().MenuCount(); ++i) titles.push_back(appl.MenuBar().Menu(i)->Title());
    tables = appl.Controller().MenuBar().Count();
  });
  RunFor(6000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(appl.FirstWindowAt() - start, 0u) << "the splash is the first thing shown";
  EXPECT_GE(firstPass - start, CMainAppl::kSplashMs) << "the splash stays five seconds";
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Objects", "Render"}));
  EXPECT_EQ(tables, 4);
  EXPECT_EQ(appl.MenuBar().MenuCount(), 0) << "shut-down takes the menus out of the bar";
}

TEST_F(StartUp, AClickEndsTheSplashAtOnce) {
  const uint32_t start = QuorlClock::Milliseconds();
  uint32_t firstPass = 0;
  appl.Loop().SubscribeToHCF(&firstPass, [](void* data, int32_t) {
    auto* at = static_cast<uint32_t*>(data);
    if (*at == 0) *at = QuorlClock::Milliseconds();
    return 0;
  });
  script.Wait(60).PressAt({500, 400}).Release();
  RunFor(2000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_LT(firstPass - start, 1100u);
}

TEST_F(StartUp, QuitFromTheMenuStopsTheProgram) {
  // The bar shows while the pointer is over it; the File menu's last item quits.
  const uint32_t start = QuorlClock::Milliseconds();
  bool barShown = false;
  script.WaitMs(6000).MoveTo({20, 5}).WaitMs(100).Then([&](CConsole&) {
    CNativeMenu* file = appl.MenuBar().Menu(0);
    ASSERT_NE(file, nullptr);
    barShown = !appl.MenuBarHidden();
    appl.HandleMenuCommand(file->ItemAt(file->Count() - 1).command);
  });
  RunFor(60000);
  EXPECT_EQ(runResult, 0);
  EXPECT_LT(QuorlClock::Milliseconds() - start, 7000u) << "quit stopped the loop, not the test's stop";
  EXPECT_TRUE(barShown) << "the pointer over the bar shows it";
}

}  // namespace
