// Starts the test palette in a real SDL window and saves a screenshot of what the window shows.
// It runs under a virtual X display (ctest's "sdl_smoke_xvfb" gives it one and a file name);
// anywhere else it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "PngWriter.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CConsoleMenuBar.h"
#include "quorl/CHoCanvas.h"
#include "quorl/CRunLoop.h"
#include "quorl/QuorlTypes.h"
#include "quorl/sdl/CSdlBackend.h"

namespace {

TEST(SdlSmoke, TestPaletteShowsInTheWindow) {
  const char* shot = std::getenv("TARNVALE_SCREENSHOT");
  if (!shot || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT";
  auto backend = std::make_unique<CSdlBackend>();
  CSdlBackend* sdl = backend.get();
  ASSERT_EQ(sdl->Open("Tarnvale 3D", 480, 320), 0) << sdl->Error();
  CConsole console(480, 320, std::move(backend));
  CRunLoop loop(console);

  CCanvasResources res;
  ASSERT_EQ(res.Load(TARNVALE_TEST_CANVAS), kResultOK);
  CHoCanvas palette("test palette");
  ASSERT_EQ(palette.SetupFromRes(res, "test palette"), kResultOK);
  palette.Show();
  CConsoleMenuBar bar(&console);
  bar.InsertMenu(CNativeMenu::FromRes(res, 128));
  bar.InsertMenu(CNativeMenu::FromRes(res, 129));
  bar.ShowBar();
  for (int i = 0; i < 20; ++i) loop.Pass();

  CImage screen;
  ASSERT_EQ(sdl->ReadScreen(screen), 0);
  ASSERT_EQ(screen.Width(), 480);
  ASSERT_TRUE(WritePng(screen, shot));
  // The window shows the composed console: the palette, its buttons and the menu bar.
  int differing = 0;
  for (int y = 0; y < 320; y += 4)
    for (int x = 0; x < 480; x += 4)
      differing += (screen.Pixel(x, y) & 0xFFFFFF) != (console.Image().Pixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(differing, 0);
  const QPoint ok = palette.LocalToQuorlDesktop({50, 30});
  EXPECT_EQ(screen.Pixel(ok.x, ok.y) & 0xFFFFFF,
            res.PictureSet("button")->Image(0)->Pixel(40, 20) & 0xFFFFFF);
  EXPECT_NE(screen.Pixel(5, 5) & 0xFFFFFF, console.BackgroundColor() & 0xFFFFFF) << "menu bar";
}

}  // namespace
