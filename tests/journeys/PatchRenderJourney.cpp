// A patch of the rendered picture, as a user marks and drops it: a band dragged over the picture
// marks the patch, framed while the display palette's Plop Render is on, and a render then
// renders only it. What a render covers is what the screen shows: with the frame gone (Plop
// Render off, Ctrl+A over the picture) it covers the whole picture, and the frame never comes
// back with Plop Render off or over a patch no longer marked. Zoom to Selection in the frame's
// handle menu, like Esc, turns to the scene: the frame goes with the picture.
#include <gtest/gtest.h>

#include <string>

#include "journeys/DialogSteps.h"

namespace {

// The face of the patch frame's handle strip: nothing else in these pictures has it.
constexpr uint32_t kPatchHandleFace = 0xDCE0E6;

// Whether the patch frame's handle stands at the band's top-left corner (it hangs left of it).
bool PatchFrameShown(const CImage& screen, const QRect& band) {
  const QRect handle{band.left - 24, band.top - 4, band.left + 8, band.top + 60};
  return ShareOf(screen, handle, [](uint32_t p) { return (p & 0xFFFFFF) == kPatchHandleFace; }) > 0.05;
}

// Ctrl+R, then the render's report closed: true once the report went.
bool RenderByCtrlR(Journey& j) {
  j.Key("r", Journey::kCtrl);
  if (!j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000)) {
    ADD_FAILURE() << "the render did not end";
    return false;
  }
  j.WaitUntilStill(j.Canvas("report render time"));
  const CImage up = j.Screen();
  j.Key("Return");
  if (WaitForDialogGone(j, "report render time", up)) return j.WaitUntilStill(j.ViewArea());
  ADD_FAILURE() << "the render's report stayed";
  return false;
}

// The control palette's Textures toggle, clicked: the sky of the next render is flat, or again
// the gradient.
bool ToggleTextures(Journey& j) {
  const QRect button = j.Element("control palette", "textures on/off button");
  const CImage before = j.Screen();
  j.Click(Journey::Centre(button));
  j.MoveTo(AwayFromView(j));
  return j.WaitForChange(before, button) && j.WaitUntilStill(button);
}

// The display palette's Plop Render, clicked once its tools show over its top.
bool ClickPlopRender(Journey& j) {
  j.MoveTo(Journey::Centre(j.Element("display palette", "display top")));
  if (!j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, "display palette", "plop plate"); })) {
    ADD_FAILURE() << "the display palette's tools did not show";
    return false;
  }
  const QRect button = j.Element("display palette", "plop render mode");
  j.WaitUntilStill(button);
  const CImage before = j.Screen();
  j.Click(Journey::Centre(button));
  if (!j.WaitForChange(before, button)) {
    ADD_FAILURE() << "Plop Render did not answer the click";
    return false;
  }
  j.MoveTo(AwayFromView(j));
  return j.WaitUntilStill(j.ViewArea());
}

// The band the journeys drag over the rendered picture: the middle of the view, clear of the
// sky down its right edge.
QRect PatchBand(const QRect& view) {
  return {view.left + view.Width() * 7 / 20, view.top + view.Height() * 3 / 10,
          view.left + view.Width() * 13 / 20, view.top + view.Height() * 6 / 10};
}

// Drags the band over the picture: true once its frame shows.
bool MarkPatch(Journey& j, const QRect& band) {
  const QRect view = j.ViewArea();
  j.Drag(Journey::Centre({band.left, band.top, band.left + 1, band.top + 1}),
         Journey::Centre({band.right, band.bottom, band.right + 1, band.bottom + 1}), view);
  j.MoveTo(AwayFromView(j));
  return j.WaitFor(view, [&](const CImage& s) { return PatchFrameShown(s, band); });
}

}  // namespace

TEST(Journey, ARenderCoversThePatchOnlyWhileItsFrameShows) {
  Journey j("patch_render");
  ASSERT_TRUE(StartWith(j, "sphere"));
  const QRect view = j.ViewArea();
  // The sky down the picture's right edge, outside every band below: the gradient, or flat
  // without textures.
  const QRect sky{view.right - 40, view.top + 4, view.right - 8, view.top + view.Height() * 2 / 5};
  const QRect band = PatchBand(view);
  const QRect inBand{band.left + 10, band.top + 10, band.right - 10, band.top + 40};
  // Whether the sky outside the band, and inside it, changed since `before`.
  const auto skyChanged = [&](const CImage& before) { return SameShare(j.Screen(), before, sky) < 0.5; };
  const auto bandChanged = [&](const CImage& before) { return SameShare(j.Screen(), before, inBand) < 0.5; };

  // Each render below gives the sky a look the part it should cover does not show yet (Textures
  // switches between the gradient and a flat sky), so a change there tells it was rendered.
  ASSERT_TRUE(RenderByCtrlR(j));
  ASSERT_TRUE(MarkPatch(j, band)) << "a band over the picture shows no patch frame";
  j.Shot("1-patch-marked");
  ASSERT_TRUE(ToggleTextures(j));
  CImage before = j.Screen();
  ASSERT_TRUE(RenderByCtrlR(j));
  j.Shot("2-patch-rendered");
  ASSERT_TRUE(bandChanged(before)) << "Textures off did not change the patch's sky";
  ASSERT_FALSE(skyChanged(before)) << "a patch render changed the picture outside the patch";

  // Plop Render off: the frame goes, and the render covers the whole picture.
  ASSERT_TRUE(ClickPlopRender(j));
  EXPECT_FALSE(PatchFrameShown(j.Screen(), band)) << "Plop Render off left the patch frame";
  before = j.Screen();
  ASSERT_TRUE(RenderByCtrlR(j));
  j.Shot("3-plop-off-rendered");
  EXPECT_TRUE(skyChanged(before)) << "with Plop Render off the render covered only the patch";

  // On again: the marked patch is framed again, and renders alone again.
  ASSERT_TRUE(ClickPlopRender(j));
  EXPECT_TRUE(PatchFrameShown(j.Screen(), band)) << "Plop Render on did not frame the marked patch";
  ASSERT_TRUE(ToggleTextures(j));
  before = j.Screen();
  ASSERT_TRUE(RenderByCtrlR(j));
  j.Shot("4-plop-on-rendered");
  EXPECT_TRUE(bandChanged(before)) << "the framed patch did not render";
  EXPECT_FALSE(skyChanged(before)) << "the framed patch rendered beyond its frame";

  // Ctrl+A over the picture marks all of it: the frame goes and the next render covers it all.
  // Plop Render off and on then shows no frame, for no patch is marked.
  j.MoveTo(Journey::Centre(view));
  j.Key("a", Journey::kCtrl);
  EXPECT_TRUE(j.WaitFor(view, [&](const CImage& s) { return !PatchFrameShown(s, band); }))
      << "Ctrl+A left the frame";
  ASSERT_TRUE(ClickPlopRender(j));
  EXPECT_FALSE(PatchFrameShown(j.Screen(), band)) << "Plop Render off brought a frame back";
  ASSERT_TRUE(ClickPlopRender(j));
  EXPECT_FALSE(PatchFrameShown(j.Screen(), band)) << "Plop Render on framed a patch no longer marked";
  before = j.Screen();
  ASSERT_TRUE(RenderByCtrlR(j));
  j.Shot("5-after-ctrl-a-rendered");
  EXPECT_TRUE(skyChanged(before)) << "after Ctrl+A the render covered only the patch";
  EXPECT_EQ(j.Quit(), 0);
}

// The frame belongs to the rendered picture: turning to the scene puts it away there and then,
// by the handle menu's Zoom to Selection (the scene zoomed onto the patch: a zoom) or by Esc, and
// the next render covers the whole picture with no frame.
TEST(Journey, TurningToTheScenePutsThePatchFrameAway) {
  enum class Way { kZoomToSelection, kEsc };
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"zoom-to-selection", Way::kZoomToSelection}, {"esc", Way::kEsc}};
  Journey j("patch_to_scene");
  ASSERT_TRUE(StartWith(j, "sphere"));
  const QRect view = j.ViewArea();
  const QRect band = PatchBand(view);
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(RenderByCtrlR(j));
    ASSERT_TRUE(MarkPatch(j, band)) << "a band over the picture shows no patch frame";
    const CImage marked = j.Screen();
    if (way.way == Way::kZoomToSelection) {
      // The handle's lowest part (34 pixels down the frame's left edge and more) opens its menu.
      const QPoint menuPart{band.left + 8, band.top + 41};
      j.MoveTo(menuPart);
      const CImage before = j.Screen();
      j.Click(menuPart);
      ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return PopupArea(before, s).Width() > 20; }))
          << "the handle opened no menu";
      j.WaitUntilStill(PopupArea(before, j.Screen()));
      j.Shot(std::string("1-menu-") + way.name);
      ClickPopupRow(j, PopupArea(before, j.Screen()), 0);
      j.MoveTo(AwayFromView(j));
    } else {
      j.Key("Escape");
    }
    ASSERT_TRUE(j.WaitFor(view, [&](const CImage& s) { return SameShare(s, marked, view) < 0.5; }))
        << "the view still shows the picture";
    ASSERT_TRUE(j.WaitUntilStill(view));
    j.Shot(std::string("2-scene-") + way.name);
    EXPECT_FALSE(PatchFrameShown(j.Screen(), band)) << "the scene shows the patch frame";

    ASSERT_TRUE(RenderByCtrlR(j));
    j.Shot(std::string("3-rendered-") + way.name);
    EXPECT_FALSE(PatchFrameShown(j.Screen(), band)) << "the render after the scene shows the patch frame";
  }
  EXPECT_EQ(j.Quit(), 0);
}
