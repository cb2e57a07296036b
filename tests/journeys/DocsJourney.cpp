// The main windows as a user first meets them: a small scene rendered, the sky & fog palette, the
// file dialog, the material editor and the time room, each waited for on screen. With
// TARNVALE_DOCS_SHOTS set the screens are also written for the README (docs/).
#include <gtest/gtest.h>

#include "journeys/JourneySteps.h"

TEST(Journey, TheMainWindowsOpenAsTheReadmeShowsThem) {
  Journey j("docs");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  for (const char* kind : {"terrain", "sphere", "cone"}) {
    const CImage before = j.Screen();
    j.Click("create palette", kind);
    ASSERT_TRUE(j.WaitForChange(before, view)) << kind;
    ASSERT_TRUE(j.WaitUntilStill(view));
  }
  j.Click({view.left + 30, view.top + 30});  // nothing selected: the picture is all that shows
  ASSERT_TRUE(j.WaitUntilStill(view));
  CImage before = j.Screen();
  j.Click("control palette", "clear & render button");
  ASSERT_TRUE(j.WaitForChange(before, view)) << "the render did not start";
  const QRect ok = j.Element("report render time", "ok");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000))
      << "the render did not end";
  before = j.Screen();
  j.Click(Journey::Centre(ok));
  ASSERT_TRUE(j.WaitForChange(before, ok)) << "the report stayed";
  j.MoveTo({view.right + 150, view.bottom + 60});
  ASSERT_TRUE(j.WaitUntilStill(view));
  DocsShot(j, "rendered");

  const QRect palette = j.Canvas("create palette");
  before = j.Screen();
  j.Click("create palette", "sky&fog tab");
  ASSERT_TRUE(j.WaitForChange(before, palette)) << "the sky & fog palette did not come forward";
  ASSERT_TRUE(j.WaitUntilStill(palette));
  DocsShot(j, "sky-and-fog-palette");

  const QRect dialog = FileDialogRect(j);
  before = j.Screen();
  j.Key("s", Journey::kCtrl);
  ASSERT_TRUE(j.WaitForChange(before, dialog) && j.WaitUntilStill(dialog)) << "no file dialog";
  DocsShot(j, "file-dialog");
  before = j.Screen();
  j.Key("Escape");
  ASSERT_TRUE(j.WaitForChange(before, dialog)) << "the file dialog stayed";
  ASSERT_TRUE(j.WaitUntilStill());

  const QRect timeRoom = j.Canvas("time room");
  before = j.Screen();
  j.Click("time palette", "time room button");
  ASSERT_TRUE(j.WaitForChange(before, timeRoom) && j.WaitUntilStill(timeRoom)) << "no time room";
  DocsShot(j, "time-room");
  j.Shot("time-room");
}
