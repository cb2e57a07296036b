// A new light lights the scene at once: each kind of the create palette, made above a ground
// plane, brightens the rendered picture.
#include <gtest/gtest.h>

#include "journeys/JourneySteps.h"

namespace {

int32_t Brightness(uint32_t p) { return int32_t(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); }

// Renders the view as a user does (clear & render, then OK on the report) and answers the picture.
CImage RenderedView(Journey& j, const std::string& step) {
  const QRect view = j.ViewArea();
  const CImage scene = j.Screen();
  j.Click("control palette", "clear & render button");
  EXPECT_TRUE(j.WaitForChange(scene, view)) << step << ": the render did not start";
  const QRect ok = j.Element("report render time", "ok");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000))
      << step << ": the render did not end";
  j.WaitUntilStill(ok);
  const CImage report = j.Screen();
  j.Shot(step + "-report");
  j.Click(Journey::Centre(ok));
  const bool gone = j.WaitForChange(report, ok);
  if (!gone) j.Shot(step + "-report-stayed");
  EXPECT_TRUE(gone) << step << ": the report stayed";
  j.MoveTo({view.right + 150, view.bottom + 60});
  j.WaitUntilStill(view);
  j.Shot(step);
  return j.Screen();
}

struct LightKind {
  const char* element;
  uint32_t modifiers;  // Ctrl makes the parallel light a cylinder light
  const char* shot;
};

}  // namespace

TEST(Journey, EveryNewLightLightsTheGroundInTheRender) {
  const LightKind kinds[] = {
      {"radial light", 0, "2-radial"},
      {"spotlight", 0, "3-spot"},
      {"square spotlight", 0, "4-square-spot"},
      {"parallel light", 0, "5-parallel"},
      {"parallel light", Journey::kCtrl, "6-cylinder"},
  };
  Journey j("lights");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  ASSERT_TRUE(CreateFromPalette(j, "ground plane"));
  const CImage unlit = RenderedView(j, "1-ground");

  for (const LightKind& kind : kinds) {
    SCOPED_TRACE(kind.shot);
    j.Click("create palette", kind.element, kind.modifiers);
    const CImage lit = RenderedView(j, kind.shot);
    // Where the light falls the ground is clearly brighter than without it.
    int32_t brighter = 0;
    for (int32_t y = view.top; y < view.bottom; ++y)
      for (int32_t x = view.left; x < view.right; ++x)
        brighter += Brightness(lit.Pixel(x, y)) > Brightness(unlit.Pixel(x, y)) + 60;
    EXPECT_GT(brighter, view.Width() * view.Height() / 200) << kind.element << " lights nothing";
    // The light goes again (it is the selection), so that each kind is seen on its own.
    j.Key("Delete");
    ASSERT_TRUE(j.WaitUntilStill(view));
  }
  EXPECT_EQ(j.Quit(), 0);
}
