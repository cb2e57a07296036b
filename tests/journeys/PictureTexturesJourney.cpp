// Picture Textures opened from the Objects menu: its OK puts the current picture on the selected
// objects, and Ctrl+Z takes it back in one step.
#include <gtest/gtest.h>

#include "journeys/DialogSteps.h"
#include "journeys/JourneySteps.h"

namespace {

// The share of the view's pixels that are the loaded picture's red.
double RedShareOfView(const Journey& j, const CImage& screen) {
  return ShareOf(screen, j.ViewArea(), [](uint32_t p) {
    const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 90 && r > 3 * g && r > 3 * b;
  });
}

}  // namespace

TEST(Journey, PictureTexturesOkPutsThePictureOnTheSelectionAndUndoTakesItBack) {
  Journey j("pict_textures_ok");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  CImage plain;
  ASSERT_TRUE(RenderInWindow(j, plain));
  j.Shot("1-plain");
  ASSERT_LT(RedShareOfView(j, plain), 0.001) << "red in the render before any picture";

  // Objects > Picture Textures… with the sphere selected, a red picture loaded, OK.
  // A sphere has no editor of its own: Edit Object is greyed.
  ASSERT_TRUE(j.MenuCommand("Objects", "Picture Textures", {"Edit Object"}));
  ASSERT_TRUE(WaitForPictTexturesEditor(j));
  ASSERT_TRUE(LoadRedPictureInEditor(j));
  j.Shot("2-loaded");
  const CImage up = j.Screen();
  j.Click("picttextures", "ok");
  ASSERT_TRUE(WaitForDialogGone(j, "picttextures", up));

  CImage dressed;
  ASSERT_TRUE(RenderInWindow(j, dressed));
  j.Shot("3-dressed");
  EXPECT_GT(RedShareOfView(j, dressed), 0.01) << "the sphere does not wear the picture";

  // One Ctrl+Z takes the picture off again: the render is the one before.
  j.Key("z", Journey::kCtrl);
  CImage undone;
  ASSERT_TRUE(RenderInWindow(j, undone));
  j.Shot("4-undone");
  EXPECT_GT(SameShare(plain, undone, j.ViewArea()), 0.99) << "Ctrl+Z did not give the render before";
}
