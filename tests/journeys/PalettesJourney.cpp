// The palettes frame the document area from the end of the splash screen on, whatever the user
// does in the view: they stay in front of the document window, and the display palette keeps its
// controls on screen once its tools have faded.
#include <gtest/gtest.h>

#include "journeys/JourneySteps.h"

TEST(Journey, PalettesStayOverTheViewAfterTheSplashAndADrag) {
  Journey j("palettes_stay");
  ASSERT_TRUE(j.Start());
  j.Shot("1-splash");
  // The click that ends the splash lands over the view; it must not reach the document window.
  ASSERT_TRUE(j.EndSplash());
  j.Shot("2-after-splash");
  ExpectPalettesShown(j, j.Screen(), "after the splash");
  // A rubber band in an empty part of the view, then the pointer leaves the view.
  const QRect view = j.ViewArea();
  const QPoint from{view.left + 40, view.top + 40};
  EXPECT_TRUE(j.Drag(from, {from.x + 80, from.y + 60}, view)) << "the band never showed";
  j.MoveTo({view.right + 150, view.bottom + 60});
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("3-after-drag");
  ExpectPalettesShown(j, j.Screen(), "after a drag in the view");

  // Away from the display palette its tools fade (its title bar goes); its controls stay.
  const QRect title = j.Element("display palette", "display top");
  const uint32_t background = j.CanvasBackground("display palette");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) {
    return ShareOf(s, title, [&](uint32_t p) { return p == background; }) > 0.8;
  })) << "the display palette's tools never faded";
  ASSERT_TRUE(j.WaitUntilStill());
  j.Shot("4-display-faded");
  const CImage faded = j.Screen();
  for (const char* control : {"image mode", "zoom in", "pan", "background selector", "wireframe resolution",
                              "depth cue control", "marker pen"})
    EXPECT_TRUE(ElementDrawn(j, faded, "display palette", control)) << control << " is not drawn";
  EXPECT_EQ(j.Quit(), 0);
}
