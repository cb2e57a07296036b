// The README's road where no other journey walks it: the sky & fog editor from the sky palette's
// Options menu, a sky preset from the library beside the Sky & Fog tab, and an animation made as
// the README says (a length from Animation Setup, a move at the end of the time line becomes a
// key that the object follows back to time zero and forth again).
#include <gtest/gtest.h>

#include "journeys/JourneySteps.h"

namespace {

// The sky presets open beside the control palette, not in the middle: how far they lie from
// where the middle would put them.
QPoint SkyPresetsShift(const Journey& j) {
  const QRect control = j.Canvas("control palette"), middle = j.Canvas("skyfogpresets");
  return {control.right + 15 - middle.left, control.top + 5 - middle.top};
}

// A sunset sky is warm: red well above blue.
bool Warm(uint32_t p) { return int32_t((p >> 16) & 0xFF) > int32_t(p & 0xFF) + 40; }

// The middle of two rectangles are within a few pixels of each other.
bool SamePlace(const QRect& a, const QRect& b) {
  const QPoint ca = Journey::Centre(a), cb = Journey::Centre(b);
  return std::abs(ca.x - cb.x) <= 3 && std::abs(ca.y - cb.y) <= 3;
}

}  // namespace

TEST(Journey, TheReadmesSkyAndAnimationStepsDoWhatItSays) {
  Journey j("readme_road");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const QPoint away{view.right + 150, view.bottom + 60};

  // Sky: the Sky & Fog tab, then Options ▾ > Sky & Fog Editor… (its second row); Esc closes it.
  const QRect palette = j.Canvas("create palette");
  CImage before = j.Screen();
  j.Click("create palette", "sky&fog tab");
  ASSERT_TRUE(j.WaitForChange(before, palette) && j.WaitUntilStill(palette)) << "no sky & fog palette";
  ASSERT_TRUE(ChooseFromPopup(j, "sky&fog palette", "sky&fog menu", 1));
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return DialogShown(j, s, "edit skyfog"); }))
      << "Options > Sky & Fog Editor did not open the editor";
  j.Shot("1-sky-editor");
  j.Key("Escape");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return !DialogShown(j, s, "edit skyfog"); }))
      << "Esc left the editor up";

  // The library button beside the tab: the sunset (the fifth preset) and OK warm the sky that the
  // control palette's preview shows.
  const QRect preview = j.Element("control palette", "nano preview");
  ASSERT_LT(ShareOf(j.Screen(), preview, Warm), 0.1) << "a new scene's sky is not blue";
  const QPoint shift = SkyPresetsShift(j);
  const QRect presets = QOffset(j.Canvas("skyfogpresets"), shift.x, shift.y);
  j.Click("sky&fog palette", "sky&fog plopup");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return DialogShown(j, s, "skyfogpresets", presets); }))
      << "no sky presets";
  ASSERT_TRUE(j.WaitUntilStill(presets));
  j.Click(Journey::Centre(QOffset(j.Element("skyfogpresets", "well4"), shift.x, shift.y)));
  j.Shot("2-sky-presets");
  j.Click(Journey::Centre(QOffset(j.Element("skyfogpresets", "ok"), shift.x, shift.y)));
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ShareOf(s, preview, Warm) > 0.2; }))
      << "the chosen sky does not show";
  j.Shot("3-sunset");

  // Animate: a cube (the Create tab first), a length from Render > Animation Setup… (its sixth
  // item), a move at the end.
  before = j.Screen();
  j.Click("sky&fog palette", "create text");
  ASSERT_TRUE(j.WaitForChange(before, palette) && j.WaitUntilStill(palette)) << "no create palette";
  ASSERT_TRUE(CreateFromPalette(j, "cube"));
  j.MoveTo(away);
  ASSERT_TRUE(j.WaitUntilStill(view));
  const QRect atZero = HandleBounds(j.Screen(), view);
  ASSERT_GT(atZero.Width(), 20) << "the new cube is not selected";
  ASSERT_TRUE(j.MenuCommand("Render", "Animation Setup"));
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return DialogShown(j, s, "edit time"); }))
      << "no Animation Setup";
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("edit time")));
  j.Click("edit time", "text dur second");
  j.Key("a", Journey::kCtrl);
  j.Type("2");
  j.Shot("4-length");
  j.Click("edit time", "ok");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return !DialogShown(j, s, "edit time"); }));

  // The scrubber leaves time zero when End takes the time to the animation's end.
  const QRect time = j.Canvas("time palette");
  const QRect scrubber = j.Element("time palette", "scrubber");
  ASSERT_TRUE(j.WaitUntilStill(time));
  before = j.Screen();
  j.Click("time palette", "end");
  ASSERT_TRUE(j.WaitForChange(before, scrubber)) << "End did not move the time";
  j.MoveTo(away);
  ASSERT_TRUE(j.WaitUntilStill(view));
  const QPoint grab = Journey::Centre(atZero);
  ASSERT_TRUE(j.Drag(grab, {grab.x + 100, grab.y}, view));
  j.MoveTo(away);
  j.WaitFor([&](const CImage& s) { return HandleBounds(s, view).left > atZero.left + 50; });
  ASSERT_TRUE(j.WaitUntilStill(view));
  const QRect atEnd = HandleBounds(j.Screen(), view);
  ASSERT_GT(atEnd.left, atZero.left + 50) << "the drag did not move the cube";
  j.Shot("5-moved-at-the-end");

  // The move became a key: at time zero the cube stands where it was made, at the end where it
  // was moved.
  j.Click("time palette", "start");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return SamePlace(HandleBounds(s, view), atZero); }))
      << "at time zero the cube did not go back";
  j.Shot("6-back-at-zero");
  j.Click("time palette", "end");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return SamePlace(HandleBounds(s, view), atEnd); }))
      << "at the end the cube is not where it was moved";
  EXPECT_EQ(j.Quit(), 0);
}
