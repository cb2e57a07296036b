// The control palette's nano preview under a night sky: it shows the scene as dark as the render of
// the same view, not veiled in the palette's grey.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "journeys/DialogSteps.h"

namespace night_preview_journey {

double MeanLight(const CImage& s, const QRect& area) {
  int64_t sum = 0, n = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) {
      const uint32_t p = s.Pixel(x, y);
      sum += int64_t((p >> 16) & 0xFF) + int64_t((p >> 8) & 0xFF) + int64_t(p & 0xFF), n += 3;
    }
  return n ? double(sum) / double(n) : 0.0;
}

// The upper and lower thirds of an area: the sky and the ground of a level view.
QRect TopThird(const QRect& r) { return {r.left, r.top, r.right, r.top + r.Height() / 3}; }
QRect BottomThird(const QRect& r) { return {r.left, r.bottom - r.Height() / 3, r.right, r.bottom}; }

}  // namespace night_preview_journey

// The sun set well below the horizon in the sky & fog editor, OK, a render: the nano preview's sky
// and ground are about as light as the rendered view's.
TEST(Journey, TheNanoPreviewShowsANightSkyAsDarkAsTheRender) {
  using namespace night_preview_journey;
  Journey j("night_preview");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(ShowSkyFogEditor(j));
  TypeInto(j, "edit skyfog", "position x text", "0");
  TypeInto(j, "edit skyfog", "position y text", "-30");
  TypeInto(j, "edit skyfog", "position z text", "-95");
  ASSERT_TRUE(CloseAndSeeGone(j, "edit skyfog", Closing::kOk, j.Screen()));
  ASSERT_TRUE(j.WaitUntilStill());

  CImage picture;
  ASSERT_TRUE(RenderInWindow(j, picture));
  // The preview renders in the palette's heartbeat; once still for a while, it is done.
  const QRect nanoBox = j.Element("control palette", "nano preview");
  ASSERT_TRUE(j.WaitUntilStill(nanoBox, 1500));
  const CImage shown = j.Screen();
  j.Shot("rendered");
  const QRect nano{nanoBox.left + 3, nanoBox.top + 3, nanoBox.right - 3, nanoBox.bottom - 3};
  const QRect view = j.ViewArea();
  const struct {
    const char* part;
    QRect inNano, inView;
  } parts[] = {{"sky", TopThird(nano), TopThird(view)}, {"ground", BottomThird(nano), BottomThird(view)}};
  for (const auto& p : parts) {
    SCOPED_TRACE(p.part);
    const double rendered = MeanLight(shown, p.inView);
    EXPECT_LT(rendered, 110.0) << "the render shows no night";
    EXPECT_NEAR(MeanLight(shown, p.inNano), rendered, 20.0)
        << "the nano preview is not as dark as the render";
  }
  EXPECT_EQ(j.Quit(), 0);
}
