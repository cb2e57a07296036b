#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "FakePeers.h"
#include "ShellFixture.h"
#include "quorl/CConsoleMenuBar.h"
#include "files/CPrefsFile.h"
#include "quorl/CMemBlock.h"
#include "quorl/CNativeMenu.h"
#include "scene/animation/TimeLineDescriptions.h"

namespace {

using StartUp = ShellTest;

TEST_F(StartUp, SplashThenFourMenusOfTheMenuBar) {
  const uint32_t start = QuorlClock::Milliseconds();
  uint32_t firstPass = 0;
  appl.Loop().SubscribeToHCF(&firstPass, [](void* data, CCFEntryParms*) {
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
  appl.Loop().SubscribeToHCF(&firstPass, [](void* data, CCFEntryParms*) {
    auto* at = static_cast<uint32_t*>(data);
    if (*at == 0) *at = QuorlClock::Milliseconds();
    return 0;
  });
  script.Wait(60).PressAt({500, 400}).Release();
  RunFor(2000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_LT(firstPass - start, 1100u);
}

// A termination signal (turned into a request by the window's backend) ends the program with
// success whenever it comes: while the canvases are being built (a canvas loaded ahead looks at
// the queue for a click) as well as during the splash.
struct StartUpTermination : ControllerTest, ::testing::WithParamInterface<uint32_t> {};

TEST_P(StartUpTermination, ARequestDuringStartUpEndsTheProgram) {
  Stubs({kWordDocSetup, kWordObjAttrsEditor, kWordControlPalette});
  const uint32_t start = QuorlClock::Milliseconds();
  script.WaitMs(GetParam()).Terminate();
  RunFor(60000);
  EXPECT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_LT(QuorlClock::Milliseconds() - start, CMainAppl::kSplashMs + 2000u)
      << "the request stopped the program, not the test's stop";
}

// At once (the canvases are being built) and half-way through the splash.
INSTANTIATE_TEST_SUITE_P(StartUp, StartUpTermination, ::testing::Values(0u, 3000u));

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

// The real-time view is made once, right after the object classes and the wiring, and deleted
// at shut-down; a view that cannot be made stops the start-up.
TEST_F(StartUp, TheRealtimeViewIsMadeOnceAndDeletedAtShutDown) {
  FakePeers peers;
  size_t callsBeforeView = 99;
  appl.SetInterfaceWiring([&](CUIController& controller) {
    controller.SetPeers(&peers);
    callsBeforeView = peers.calls.size();
  });
  script.Wait(60).PressAt({500, 400}).Release();
  RunFor(2000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_GT(peers.calls.size(), callsBeforeView);
  EXPECT_EQ(peers.calls[callsBeforeView], "CreateRealtimeView");
  EXPECT_EQ(peers.Count("CreateRealtimeView"), 1u);
  EXPECT_EQ(peers.Count("DeleteRealtimeView"), 1u);
}

TEST_F(StartUp, ARealtimeViewThatCannotBeMadeStopsTheStartUp) {
  FakePeers peers;
  peers.answers["CreateRealtimeView"] = 9;
  appl.SetInterfaceWiring([&](CUIController& controller) { controller.SetPeers(&peers); });
  script.Wait(60).PressAt({500, 400}).Release();
  RunFor(2000);
  EXPECT_NE(runResult, 0);
  EXPECT_EQ(appl.StartUpError(), 9);
  EXPECT_EQ(peers.Count("InitializeDocument"), 0u);
}

TEST_F(StartUp, ADataFolderAwayFromTheProgramIsTakenAsGiven) {
  // The program lives elsewhere (an installed copy, or TARNVALE_DATA_DIR): the parameter
  // descriptions still come from the data folder.
  TempFolder program;
  appl.SetApplFolder(program.Path());
  int32_t described = -1;
  script.Wait(60).PressAt({500, 400}).Release().WaitMs(200).Then([&](CConsole&) {
    CMemBlock block;
    described = GetParamDescription(kParamsCamera, 0, block);
  });
  RunFor(2000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure() << " " << appl.StartUpError();
  EXPECT_EQ(described, 0);
}

TEST_F(StartUp, TheFirstShutDownLeavesAPreferencesFileAndALaterOneKeepsIt) {
  ASSERT_FALSE(CPrefsFile().WasRead());
  script.Wait(60).PressAt({500, 400}).Release();
  RunFor(2000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  CPrefsFile made;
  ASSERT_TRUE(made.WasRead());
  EXPECT_EQ(made.Word(CPrefsFile::kPreviousState), 1);
  EXPECT_EQ(made.Word(CPrefsFile::kNewObjectsInView), 0);
  EXPECT_EQ(made.Word(CPrefsFile::kImageWithScene), 1);
  EXPECT_EQ(made.Word(CPrefsFile::kSpare75), 75);
  // A file that is there is never written over with the first-start values.
  made.SetWord(CPrefsFile::kImageWithScene, 0);
  made.SetWord(CPrefsFile::kSpare75, 5);
  ASSERT_TRUE(made.Write());
  appl.Controller().ShutDown();
  CPrefsFile kept;
  EXPECT_EQ(kept.Word(CPrefsFile::kImageWithScene), 0);
  EXPECT_EQ(kept.Word(CPrefsFile::kSpare75), 5);
}

}  // namespace
