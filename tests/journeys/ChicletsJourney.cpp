// The chiclets beside the selection and what the time palette says of the selection: each
// chiclet says on the help line what it does; a landed object stays landed when the time moves
// under auto-key; the key dot beside Add Key follows the selection, whatever changed it.
#include <gtest/gtest.h>

#include <string>

#include "journeys/JourneySteps.h"

namespace {

// The line of ground in the land chiclets' pictures.
constexpr uint32_t kGroundLine = 0x3E5B45;

// A land chiclet beside the selection (down or up: a framed 14-pixel button with a ground line in
// row 3 or row 10, columns 3 to 10). An empty rectangle when the view shows none.
QRect LandChiclet(const Journey& j, const CImage& s) {
  const QRect view = j.ViewArea();
  auto at = [&](int32_t x, int32_t y) { return s.Pixel(x, y) & 0xFFFFFF; };
  auto groundRow = [&](int32_t x, int32_t y) {
    if (at(x + 2, y) != kChicletFill || at(x + 11, y) != kChicletFill) return false;
    for (int32_t u = 3; u <= 10; ++u)
      if (at(x + u, y) != kGroundLine) return false;
    return true;
  };
  const int32_t e = kChicletSize - 1;
  for (int32_t y = view.top; y + kChicletSize <= view.bottom; ++y)
    for (int32_t x = view.left; x + kChicletSize <= view.right; ++x)
      if (at(x, y) == kChicletFrame && at(x + e, y) == kChicletFrame && at(x, y + e) == kChicletFrame &&
          at(x + e, y + e) == kChicletFrame && at(x + 1, y + 1) == kChicletFill &&
          (groundRow(x, y + 3) || groundRow(x, y + 10)))
        return {x, y, x + kChicletSize, y + kChicletSize};
  return {};
}

// The top chiclet of the column the chiclet `in` stands in (they follow one another 12 pixels
// apart).
QRect TopOfColumn(const CImage& s, const QRect& in) {
  auto at = [&](int32_t x, int32_t y) { return s.Pixel(x, y) & 0xFFFFFF; };
  QRect top = in;
  for (int32_t y = in.top - (kChicletSize - 2); y >= 0; y -= kChicletSize - 2) {
    if (at(in.left, y) != kChicletFrame || at(in.right - 1, y) != kChicletFrame ||
        at(in.left + 1, y + 1) != kChicletFill)
      break;
    top = {in.left, y, in.right, y + kChicletSize};
  }
  return top;
}

// Where a chiclet is pressed: its lower middle, still on it when the column stands a few pixels
// lower by the time the pointer arrives.
QPoint PressPoint(const QRect& chiclet) { return {chiclet.left + 7, chiclet.top + 10}; }

// Clicks a time palette button and waits until the time guide moved and the view stands still
// with the pointer away from it.
bool MoveTimeWith(Journey& j, const std::string& button) {
  const QRect line = j.Element("time palette", "time guide");
  const CImage before = j.Screen();
  return ClickAndSettle(j, "time palette", button, before, line, AwayFromView(j), j.ViewArea()) &&
         j.WaitUntilStill(j.Canvas("time palette"));
}

// Raises the selected cube by three Shift+Page Up nudges and finds its land chiclet; the settled
// view of it raised. An empty chiclet when the cube did not rise or shows none.
QRect RaiseAndFindLandChiclet(Journey& j, CImage& raised) {
  const QRect view = j.ViewArea();
  const CImage resting = SettledView(j);
  for (int32_t i = 0; i < 3; ++i) j.Key("Page_Up", Journey::kShift);
  if (!j.WaitForChange(resting, view)) {
    ADD_FAILURE() << "Shift+Page Up did not raise the cube";
    return {};
  }
  raised = SettledView(j);
  const QRect land = LandChiclet(j, raised);
  if (land.Width() <= 0)
    ADD_FAILURE() << "no land chiclet beside the raised cube: " << j.Keep("raised", raised, view);
  return land;
}

}  // namespace

TEST(Journey, ALandedObjectStaysLandedWhenTheTimeMovesUnderAutoKey) {
  Journey j("land_keyed");
  ASSERT_TRUE(StartWith(j, "cube")) << "no cube";
  ASSERT_TRUE(SetAnimationLength(j, 2));
  const QRect view = j.ViewArea();

  // Raised by a nudge, which auto-key keys at time zero.
  CImage raised;
  const QRect land = RaiseAndFindLandChiclet(j, raised);
  ASSERT_GT(land.Width(), 0);

  j.Click(PressPoint(land));
  ASSERT_TRUE(j.WaitForChange(raised, view)) << "the land chiclet did not move the cube";
  const CImage landed = SettledView(j);
  j.Shot("1-landed");

  // To the end and back to time zero: the cube is where it landed, as the key made there says.
  ASSERT_TRUE(MoveTimeWith(j, "end")) << "End did not move the time";
  const CImage atEnd = SettledView(j);
  EXPECT_TRUE(SameAreaShown(atEnd, landed, view))
      << "at the end the cube is not where it landed: the view shows " << j.Keep("at-end", atEnd, view)
      << ", landed it showed " << j.Keep("landed", landed, view);
  ASSERT_TRUE(MoveTimeWith(j, "start")) << "Start did not move the time";
  const CImage back = SettledView(j);
  j.Shot("2-back-at-zero");
  EXPECT_TRUE(SameAreaShown(back, landed, view))
      << "back at time zero the cube is not where it landed: the view shows " << j.Keep("back", back, view)
      << ", landed it showed " << j.Keep("landed", landed, view);
  EXPECT_FALSE(SameAreaShown(back, raised, view)) << "back at time zero the cube floats where it was raised";
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheKeyDotFollowsTheSelectionWhateverChangesIt) {
  Journey j("key_dot_selection");
  ASSERT_TRUE(StartWith(j, "sphere")) << "no first sphere";
  ASSERT_TRUE(CreateFromPalette(j, "sphere")) << "no second sphere";
  ASSERT_TRUE(SetAnimationLength(j, 2));
  ASSERT_TRUE(MoveTimeWith(j, "end")) << "End did not move the time";

  // Only the second sphere, the selection, is keyed at the end.
  const QRect dot = j.Element("time palette", "key");
  const CImage dark = j.Screen();
  j.Click("time palette", "add key");
  ASSERT_TRUE(j.WaitForChange(dark, dot)) << "Add Key did not light the key dot";
  j.MoveTo(AwayFromView(j));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("time palette")));
  const CImage lit = j.Screen();
  const CImage darkDot = CutOf(dark, dot), litDot = CutOf(lit, dot);
  ASSERT_FALSE(SamePicture(darkDot, litDot));

  // Each step changes the selection only; the dot says whether the selection has a key now.
  struct Step {
    const char* what;
    const char* key;
    uint32_t modifiers;
    bool keyed;
  };
  const Step steps[] = {
      {"Ctrl+I: the others, not the keyed sphere", "i", Journey::kCtrl, false},
      {"Ctrl+I again: the keyed sphere", "i", Journey::kCtrl, true},
      {"Ctrl+D: nothing (the sky and the sun have no key there)", "d", Journey::kCtrl, false},
      {"Ctrl+A: everything, the keyed sphere with it", "a", Journey::kCtrl, true},
  };
  const QRect view = j.ViewArea();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const CImage before = j.Screen();
    j.Key(step.key, step.modifiers);
    ASSERT_TRUE(j.WaitForChange(before, view)) << "the view did not show the new selection";
    const CImage& expected = step.keyed ? litDot : darkDot;
    const bool shown = j.WaitFor(dot, [&](const CImage& s) { return SamePicture(CutOf(s, dot), expected); });
    EXPECT_TRUE(shown) << "the key dot is " << (step.keyed ? "dark" : "lit") << ": "
                       << j.Keep("dot", j.Screen(), dot);
  }
  j.Shot("1-all-selected");
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, EachChicletSaysWhatItDoesOnTheHelpLine) {
  Journey j("chiclet_help");
  ASSERT_TRUE(StartWith(j, "cube")) << "no cube";
  const QRect view = j.ViewArea();
  CImage raised;
  const QRect land = RaiseAndFindLandChiclet(j, raised);
  ASSERT_GT(land.Width(), 0);
  const QRect top = TopOfColumn(raised, land);
  ASSERT_LT(top.top, land.top) << "no chiclet column above the land chiclet";

  // What the help line says with the pointer resting on the scene, then on each chiclet, then on
  // the scene again.
  const QRect help = j.Element("control palette", "multiplex text container");
  const QPoint scene{view.left + 20, view.bottom - 20};
  auto restAt = [&](QPoint p, const CImage& before) {
    j.MoveTo(p);
    j.WaitForChange(before, help, 5000);
    j.WaitUntilStill(help);
    return CutOf(j.Screen(), help);
  };
  j.MoveTo(scene);
  ASSERT_TRUE(j.WaitUntilStill(help));
  const CImage onScene = CutOf(j.Screen(), help);
  const CImage onLand = restAt(PressPoint(land), j.Screen());
  j.Shot("1-land-help");
  EXPECT_FALSE(SamePicture(onLand, onScene))
      << "over the land chiclet the help line still speaks of the scene: "
      << j.Keep("land-help", onLand, onLand.Bounds());
  const CImage onTop = restAt(PressPoint(top), j.Screen());
  j.Shot("2-top-help");
  EXPECT_FALSE(SamePicture(onTop, onScene))
      << "over the top chiclet the help line still speaks of the scene: "
      << j.Keep("top-help", onTop, onTop.Bounds());
  EXPECT_FALSE(SamePicture(onTop, onLand)) << "the top and the land chiclets say the same";
  j.MoveTo(scene);
  const bool back = j.WaitFor(help, [&](const CImage& s) { return SamePicture(CutOf(s, help), onScene); });
  EXPECT_TRUE(back) << "back on the scene the help line shows " << j.Keep("scene-again", j.Screen(), help);
  EXPECT_EQ(j.Quit(), 0);
}
