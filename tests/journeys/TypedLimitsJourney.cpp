// Numbers typed past a field's range, as a quick or careless user types them: the field ends at
// its limit, not at the last digits typed, and what the dialog makes of the fields is what its
// colour box (the colour picker) or its field (the 3D transformation) shows.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

#include "journeys/DialogSteps.h"

namespace {

constexpr const char* kPicker = "color picker";
// The display palette's background menu, whose last item opens the colour picker.
constexpr int32_t kBackgroundMenu = 200;

// The colour box's right half: the colour the fields make now (its left half keeps the colour the
// picker opened with). Its frame's columns and rows are left out.
QRect PickedColourArea(const Journey& j) {
  const QRect box = j.Element(kPicker, "color box");
  return {box.left + box.Width() / 2 + 3, box.top + 3, box.right - 3, box.bottom - 3};
}

std::string LimitsHex(uint32_t colour) {
  std::ostringstream out;
  out << std::hex << std::setw(6) << std::setfill('0') << (colour & 0xFFFFFF);
  return out.str();
}

}  // namespace

TEST(Journey, TheColourPickersFieldsHoldTypedValuesAt255AndAnUnsaturatedColourIsGreyAtAnyHue) {
  // The three fields as typed (R G B, or H V S), each left by Tab, and the colour they make.
  const struct {
    const char* what;
    const char* model;
    const char* typed[3];
    uint32_t colour;
  } cases[] = {
      // Digits typed on past 255 keep the field at 255 (they used to start a new number: 78, 9).
      {"red typed on past 255", "rgb button", {"45678", "0", "0"}, 0xFF0000},
      {"ten nines in blue", "rgb button", {"0", "40", "9999999999"}, 0x0028FF},
      // Without saturation the colour is the grey of its value, whatever the hue (it was black).
      {"grey at hue 100", "hsv button", {"100", "150", "0"}, 0x969696},
      {"white at the end of the hue ring", "hsv button", {"255", "255", "0"}, 0xFFFFFF},
  };
  Journey j("colour_fields");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const QRect picked = PickedColourArea(j);
  const int32_t colourRow = j.MenuRowOf("display palette", kBackgroundMenu, "Colour...");
  ASSERT_GE(colourRow, 0);
  int32_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string step = std::to_string(++n);
    // Display palette > Backdrop > Colour...
    const CImage before = j.Screen();
    ASSERT_TRUE(ChooseFromPopup(j, "display palette", "background selector", colourRow));
    ASSERT_TRUE(WaitForDialog(j, kPicker, before));
    j.Click(kPicker, c.model);
    j.WaitUntilStill(j.Canvas(kPicker), 300);
    for (int32_t bar = 0; bar < 3; ++bar) {
      TypeInto(j, kPicker, "bar text " + std::to_string(bar), c.typed[bar]);
      j.Key("Tab");
    }
    const auto shows = [&](const CImage& s) {
      return ShareOf(s, picked, [&](uint32_t p) { return NearColour(p, c.colour, 1); }) > 0.95;
    };
    const bool shown = j.WaitFor(picked, shows, 5000);
    j.Shot(step + "-typed");
    EXPECT_TRUE(shown) << "the colour box shows " << LimitsHex(j.Pixel(Journey::Centre(picked))) << ", not "
                       << LimitsHex(c.colour);

    // OK: the view's backdrop takes the colour.
    const CImage up = j.Screen();
    j.Click(kPicker, "ok");
    ASSERT_TRUE(WaitForDialogGone(j, kPicker, up)) << "the picker stayed";
    j.MoveTo(AwayFromView(j));
    const bool backdrop = j.WaitFor(view, [&](const CImage& s) {
      return ShareOf(s, view, [&](uint32_t p) { return NearColour(p, c.colour, 1); }) > 0.5;
    });
    j.Shot(step + "-backdrop");
    EXPECT_TRUE(backdrop) << "the backdrop is not " << LimitsHex(c.colour);
  }
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheTransformDialogsFieldsHoldANumberTypedPastTheirRangeAtTheLimit) {
  constexpr const char* kTransform = "edit 3dtrans";
  // A number past the group's range, and the limit it is held at: typed as such, the limit shows
  // as the held number must.
  const struct {
    const char* field;
    const char* typed;
    const char* limit;
  } rows[] = {
      {"offset x", "99999999", "99999"}, {"rotate y", "-12345", "-999"}, {"scale z", "2000000", "99999"}};
  Journey j("transform_limits");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  // Edit tab > Rotate menu > 3D Transformation...
  ASSERT_TRUE(OpenTransformDialog(j, "rotate options"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    const QRect field = j.Element(kTransform, row.field);
    TypeInto(j, kTransform, row.field, row.limit);
    const CImage limit = LeaveField(j, field);
    TypeInto(j, kTransform, row.field, row.typed);
    const CImage held = LeaveField(j, field);
    j.Shot(std::string("held-") + row.field);
    if (!SamePicture(held, limit)) {
      ADD_FAILURE() << row.typed << " does not show as " << row.limit << " once its field is left";
      j.Keep(std::string("expected-") + row.field, limit, limit.Bounds());
      j.Keep(std::string("seen-") + row.field, held, held.Bounds());
    }
  }
  const CImage up = j.Screen();
  CloseDialog(j, kTransform, Closing::kCancel);
  ASSERT_TRUE(WaitForDialogGone(j, kTransform, up)) << "the dialog stayed";
  EXPECT_TRUE(BackFromTransformDialog(j));
  EXPECT_EQ(j.Quit(), 0);
}

// What a number field of the attributes cannot take: a number past its range is held at the
// limit once the field is left, and "nan" (pasted, since the field takes no letters typed) leaves
// the field and the object as they were: the sphere stays in the view and the reopened dialog
// shows its size as before.
TEST(Journey, TheAttributesFieldsHoldANumberPastTheirRangeAndRefuseAPastedNan) {
  constexpr const char* kAttrs = "edit objattrs";
  Journey j("attributes_limits");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const CImage before = SettledView(j);
  j.Key("a", Journey::kCtrl | Journey::kShift);
  ASSERT_TRUE(WaitForDialog(j, kAttrs, before));
  const QRect size = j.Element(kAttrs, "size y"), turn = j.Element(kAttrs, "rotate x");

  // Rotation typed past 999 shows 999 once its field is left.
  TypeInto(j, kAttrs, "rotate x", "999");
  const CImage limit = LeaveField(j, turn);
  TypeInto(j, kAttrs, "rotate x", "-12345");
  const CImage limitNegative = LeaveField(j, turn);
  TypeInto(j, kAttrs, "rotate x", "-999");
  EXPECT_TRUE(SamePicture(limitNegative, LeaveField(j, turn))) << "-12345 does not show as -999";
  TypeInto(j, kAttrs, "rotate x", "12345");
  EXPECT_TRUE(SamePicture(limit, LeaveField(j, turn))) << "12345 does not show as 999";
  TypeInto(j, kAttrs, "rotate x", "0");
  LeaveField(j, turn);

  // "nan" goes to the clipboard from the name field, which takes letters, and then over the size.
  j.Click(Journey::Centre(size));
  j.WaitUntilStill(size, 150);
  const CImage shown = LeaveField(j, size);
  TypeInto(j, kAttrs, "object name", "nan");
  j.Key("End");
  j.Key("Home", Journey::kShift);
  j.Key("c", Journey::kCtrl);
  j.Click(Journey::Centre(size));
  j.WaitUntilStill(size, 150);
  j.Key("End");
  j.Key("Home", Journey::kShift);
  j.Key("v", Journey::kCtrl);
  j.WaitUntilStill(size, 150);
  j.Shot("1-pasted");
  const CImage left = LeaveField(j, size);
  j.Shot("2-left");
  if (!SamePicture(left, shown)) {
    ADD_FAILURE() << "the size field does not show its size again once \"nan\" is left";
    j.Keep("expected-size", shown, shown.Bounds());
    j.Keep("seen-size", left, left.Bounds());
  }
  ASSERT_TRUE(CloseAndSeeGone(j, kAttrs, Closing::kOk, j.Screen()));
  const CImage after = SettledView(j);
  j.Shot("3-closed");
  EXPECT_GT(SameShare(before, after, j.ViewArea()), 0.999) << "a pasted \"nan\" changed the sphere";
  j.Key("a", Journey::kCtrl | Journey::kShift);
  ASSERT_TRUE(WaitForDialog(j, kAttrs, after));
  j.Shot("4-reopened");
  EXPECT_TRUE(SamePicture(CutOf(j.Screen(size), size), shown)) << "the size reopens changed";
  ASSERT_TRUE(CloseAndSeeGone(j, kAttrs, Closing::kCancel, j.Screen()));
  EXPECT_EQ(j.Quit(), 0);
}

// A path typed ahead into Document Setup and Return at once ("-e.3" goes into the width, whose
// text shows selected): that is no number, so the document keeps its size. Opened again, the
// dialog shows the width it showed before, not 1, and the view is as it was.
TEST(Journey, DocumentSetupDoesNotTakeTextTypedAheadThatIsNoNumber) {
  constexpr const char* kSetup = "doc setup";
  Journey j("doc_setup_typed_ahead");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const CImage before = SettledView(j);
  const QRect width = j.Element(kSetup, "doc res x");
  // The width as the dialog shows it on opening.
  const auto openAndReadWidth = [&](const CImage& under) {
    EXPECT_TRUE(j.MenuCommand("File", "Document Setup", {"Revert"}));
    EXPECT_TRUE(WaitForDialog(j, kSetup, under));
    return CutOf(j.Screen(width), width);
  };
  const CImage shown = openAndReadWidth(before);
  j.Shot("1-opened");
  ASSERT_TRUE(CloseAndSeeGone(j, kSetup, Closing::kCancel, j.Screen()));
  const CImage closed = SettledView(j);

  ASSERT_TRUE(j.MenuCommand("File", "Document Setup", {"Revert"}));
  j.Burst([&] {
    j.Type("-e.3");
    j.Key("Return");
  });
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return !DialogShown(j, s, kSetup); }));
  const CImage after = SettledView(j);
  j.Shot("2-typed-ahead");
  EXPECT_TRUE(ViewUnchanged(j, closed, after)) << "the document took another size";
  const CImage again = openAndReadWidth(after);
  j.Shot("3-opened-again");
  if (!SamePicture(again, shown)) {
    ADD_FAILURE() << "the width reopens changed";
    j.Keep("expected-width", shown, shown.Bounds());
    j.Keep("seen-width", again, again.Bounds());
  }
  ASSERT_TRUE(CloseAndSeeGone(j, kSetup, Closing::kCancel, j.Screen()));
  EXPECT_EQ(j.Quit(), 0);
}
