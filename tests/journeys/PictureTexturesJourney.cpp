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

// Each fill asks its own question: after the colour's White was asked and answered, the alpha's
// White comes with another title (the question dialog is the preset library's, its words the
// operation's).
TEST(Journey, PictureTexturesAsksEachFillInItsOwnWords) {
  Journey j("pict_fill_questions");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(LoadRedPictureByTypedPath(j));
  constexpr const char* kQuestion = "delete preset";
  const QRect title = j.Element(kQuestion, "delete preset title");
  const QRect colour = j.Element("picttextures", "pict preview");

  CImage before = j.Screen();
  j.Click("picttextures", "pict white");
  ASSERT_TRUE(WaitForDialog(j, kQuestion, before));
  j.Shot("1-colour-white");
  const CImage colourAsked = j.Screen();
  j.Click(kQuestion, "delete");
  ASSERT_TRUE(WaitForDialogGone(j, kQuestion, colourAsked));
  ASSERT_TRUE(j.WaitFor(colour, [&](const CImage& s) {
    return ShareOf(s, colour, [](uint32_t p) { return NearColour(p, 0xFFFFFF, 8); }) > 0.3;
  })) << "the answer did not fill the picture white";

  before = j.Screen();
  j.Click("picttextures", "alpha white");
  ASSERT_TRUE(WaitForDialog(j, kQuestion, before));
  j.Shot("2-alpha-white");
  const CImage alphaAsked = j.Screen();
  EXPECT_LT(SameShare(colourAsked, alphaAsked, title), 0.99)
      << "the alpha's fill is asked under the colour's title";
  j.Key("Escape");
  ASSERT_TRUE(WaitForDialogGone(j, kQuestion, alphaAsked));
  const CImage editorUp = j.Screen();
  j.Click("picttextures", "cancel");
  ASSERT_TRUE(WaitForDialogGone(j, "picttextures", editorUp));
  EXPECT_EQ(j.Quit(), 0);
}
