// The dialogs that edit the scene, each opened the way a user reaches it and closed by "cancel",
// Escape, "ok" and Return, with an edit made first: after every close the dialog is gone and the
// palettes answer; "ok" and Return keep the edit (the view shows it), "cancel" and Escape drop it
// (the view is as before).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journeys/DialogSteps.h"

namespace {

// One opening: the dialog comes up, the edit is made, the dialog closes the given way; then the
// view is compared with the one before the opening.
struct EditedClose {
  Closing how;
  const char* typed;  // typed over the field the dialog focuses first, if any
};

// The camera options popup's "Edit Camera" row (separators counted) of the director's camera.
constexpr int32_t kEditCameraRow = 3;
// The same row of the main camera's popup.
constexpr int32_t kMainEditCameraRow = 4;

}  // namespace

TEST(Journey, TheCameraEditorClosesEveryWayAndOnlyOkKeepsTheTypedViewAngle) {
  constexpr const char* kCamera = "edit camera";
  // Each keep types another view angle than the one before it, so each shows.
  const EditedClose closes[] = {
      {Closing::kCancel, "25"}, {Closing::kEsc, "25"}, {Closing::kOk, "25"}, {Closing::kEnter, "90"}};
  Journey j("camera_editor");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  for (const EditedClose& c : closes) {
    SCOPED_TRACE(ClosingName(c.how));
    const CImage before = SettledView(j);
    ASSERT_TRUE(ChooseFromPopup(j, "control palette", "camera options menu", kEditCameraRow));
    ASSERT_TRUE(WaitForDialog(j, kCamera, before));
    // The view camera's origin is greyed out (it is the director's): the view angle is typed.
    TypeInto(j, kCamera, "field of view", c.typed);
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kCamera)));
    j.Shot(std::string("1-typed-") + ClosingName(c.how));
    ASSERT_TRUE(CloseAndSeeGone(j, kCamera, c.how, j.Screen()));
    const CImage after = SettledView(j);
    j.Shot(std::string("2-closed-") + ClosingName(c.how));
    if (Keeps(c.how))
      EXPECT_FALSE(ViewUnchanged(j, before, after)) << "the view angle did not change";
    else
      EXPECT_TRUE(ViewUnchanged(j, before, after)) << "the dropped view angle reached the camera";
  }
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheTransformDialogClosesEveryWayAndOnlyOkScalesTheSelectionAsOneUndo) {
  constexpr const char* kTransform = "edit 3dtrans";
  const EditedClose closes[] = {
      {Closing::kCancel, "250"}, {Closing::kEsc, "250"}, {Closing::kOk, "250"}, {Closing::kEnter, "40"}};
  Journey j("transform_editor");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  for (const EditedClose& c : closes) {
    SCOPED_TRACE(ClosingName(c.how));
    const CImage before = SettledView(j);
    // The edit palette's size options popup opens the dialog.
    ASSERT_TRUE(OpenTransformDialog(j, "resize options"));
    // Opened from the size options, the dialog's first size field has the keys.
    j.Type(c.typed);
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kTransform)));
    j.Shot(std::string("1-typed-") + ClosingName(c.how));
    const CImage up = j.Screen();
    CloseDialog(j, kTransform, c.how);
    ASSERT_TRUE(WaitForDialogGone(j, kTransform, up)) << "the dialog stayed";
    ASSERT_TRUE(BackFromTransformDialog(j));
    const CImage after = SettledView(j);
    j.Shot(std::string("2-closed-") + ClosingName(c.how));
    if (!Keeps(c.how)) {
      EXPECT_TRUE(ViewUnchanged(j, before, after)) << "the dropped size reached the sphere";
      continue;
    }
    EXPECT_FALSE(ViewUnchanged(j, before, after)) << "the sphere did not change size";
    // One undo takes the whole transformation back.
    j.Key("z", Journey::kCtrl);
    EXPECT_TRUE(j.WaitForChange(after, j.ViewArea())) << "undo did nothing";
    EXPECT_TRUE(ViewUnchanged(j, before, SettledView(j))) << "one undo did not give the size back";
  }
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// The family chiclet beside the selection: a framed 14-pixel button whose middle (rows and
// columns 3 to 10) is one swatch of colour. The next chiclet of the column covers its bottom
// rows, so only its top corners are looked for. An empty rectangle when the view shows none.
QRect FamilyChiclet(const Journey& j, const CImage& s) {
  const QRect view = j.ViewArea();
  auto at = [&](int32_t x, int32_t y) { return s.Pixel(x, y) & 0xFFFFFF; };
  for (int32_t y = view.top; y + kChicletSize <= view.bottom; ++y)
    for (int32_t x = view.left; x + kChicletSize <= view.right; ++x) {
      const int32_t e = kChicletSize - 1;
      if (at(x, y) != kChicletFrame || at(x + e, y) != kChicletFrame || at(x, y + 1) != kChicletFrame ||
          at(x + 1, y + 1) != kChicletFill || at(x + e - 1, y + 1) != kChicletFill)
        continue;
      const uint32_t swatch = at(x + 3, y + 3);
      bool uniform = swatch != kChicletFill && swatch != kChicletFrame;
      for (int32_t v = 3; v <= 10 && uniform; ++v)
        for (int32_t u = 3; u <= 10 && uniform; ++u) uniform = at(x + u, y + v) == swatch;
      if (uniform) return {x, y, x + kChicletSize, y + kChicletSize};
    }
  return {};
}

}  // namespace

TEST(Journey, TheFamilyDialogClosesEveryWayAndOnlyOkGivesTheChosenFamily) {
  constexpr const char* kFamily = "edit family";
  // The family each opening chooses: each keep another than the selection has.
  const struct {
    Closing how;
    const char* chiclet;
  } closes[] = {{Closing::kCancel, "family 3"},
                {Closing::kEsc, "family 3"},
                {Closing::kOk, "family 3"},
                {Closing::kEnter, "family 7"}};
  Journey j("family_editor");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  for (const auto& c : closes) {
    SCOPED_TRACE(ClosingName(c.how));
    const CImage before = SettledView(j);
    const QRect chiclet = FamilyChiclet(j, before);
    ASSERT_GT(chiclet.Width(), 0) << "no family chiclet beside the selection";
    // The dialog opens at the pointer, where the chiclet was pressed.
    const QPoint press = Journey::Centre(chiclet);
    j.Click(press);
    const QRect place = PlacedAtPointer(j, kFamily, press);
    ASSERT_TRUE(WaitForDialogAt(j, place, before));
    const CImage open = j.Screen();
    const QRect choice = ElementIn(j, kFamily, c.chiclet, place);
    j.Click(Journey::Centre(choice));
    ASSERT_TRUE(j.WaitForChange(open, choice)) << "the chosen family is not framed";
    ASSERT_TRUE(j.WaitUntilStill(place));
    j.Shot(std::string("1-chosen-") + ClosingName(c.how));
    const CImage up = j.Screen();
    if (c.how == Closing::kOk || c.how == Closing::kCancel)
      j.Click(Journey::Centre(ElementIn(j, kFamily, c.how == Closing::kOk ? "ok" : "cancel", place)));
    else
      j.Key(c.how == Closing::kEnter ? "Return" : "Escape");
    ASSERT_TRUE(WaitForDialogGoneAt(j, place, up)) << "the family dialog stayed";
    EXPECT_TRUE(PalettesAnswer(j)) << "the palettes do not answer after the close";
    const CImage after = SettledView(j);
    j.Shot(std::string("2-closed-") + ClosingName(c.how));
    // The family chiclet shows the colour the selection's wires have (drawn in the selection's
    // colour while selected): the chosen family's after a keep, the old one after a drop.
    const QRect shown = FamilyChiclet(j, after);
    ASSERT_GT(shown.Width(), 0) << "no family chiclet after the close";
    const uint32_t now = after.Pixel(shown.left + 5, shown.top + 5) & 0xFFFFFF;
    const uint32_t was = before.Pixel(chiclet.left + 5, chiclet.top + 5) & 0xFFFFFF;
    const uint32_t chosen =
        up.Pixel(choice.left + choice.Width() / 2, choice.top + choice.Height() / 2) & 0xFFFFFF;
    if (Keeps(c.how))
      EXPECT_EQ(now, chosen) << "the family did not reach the sphere";
    else
      EXPECT_EQ(now, was) << "the dropped family reached the sphere";
  }
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheAttributesAndDocumentSetupKeepAnOkEditAndDropACancelledOne) {
  struct SettingClose {
    const char* canvas;
    const char* menu;  // the menu bar's menu and item that open it; without a menu, Ctrl+Shift and
    const char* item;  // the item's key
    std::vector<std::string> disabled;
    const char* setting;  // the field typed into, or the element clicked, as the edit
    const char* typed;
    Closing how;
    // A kept document size lays the palettes out afresh around the new frame: they are looked
    // for where they stand again after the next keep, which gives the first size back.
    bool relaysOut = false;
  };
  const std::vector<std::string> kNewDocument = {"Revert"};
  // A typed size x widens the sphere and the second keep gives its size back; a panorama size
  // widens the camera's frame in the view and the second keep sets the first size again. A click
  // in the window's empty area closes the attributes and keeps the size typed there.
  const SettingClose closes[] = {
      {"edit objattrs", nullptr, "a", {}, "size x", "40.96", Closing::kCancel},
      {"edit objattrs", nullptr, "a", {}, "size x", "40.96", Closing::kEsc},
      {"edit objattrs", nullptr, "a", {}, "size x", "40.96", Closing::kOk},
      {"edit objattrs", nullptr, "a", {}, "size x", "20.48", Closing::kEnter},
      {"edit objattrs", nullptr, "a", {}, "size x", "40.96", Closing::kOutside},
      {"doc setup", "File", "Document Setup", kNewDocument, "doc size5", nullptr, Closing::kCancel},
      {"doc setup", "File", "Document Setup", kNewDocument, "doc size5", nullptr, Closing::kEsc},
      {"doc setup", "File", "Document Setup", kNewDocument, "doc size5", nullptr, Closing::kOk, true},
      {"doc setup", "File", "Document Setup", kNewDocument, "doc size0", nullptr, Closing::kEnter},
  };
  Journey j("kept_settings");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const QRect console = j.Console();
  CImage firstLayout;
  for (const SettingClose& c : closes) {
    SCOPED_TRACE(std::string(c.canvas) + " by " + ClosingName(c.how));
    const CImage before = SettledView(j);
    if (c.menu)
      ASSERT_TRUE(j.MenuCommand(c.menu, c.item, c.disabled));
    else
      j.Key(c.item, Journey::kCtrl | Journey::kShift);
    ASSERT_TRUE(WaitForDialog(j, c.canvas, before));
    const QRect setting = j.Element(c.canvas, c.setting);
    const CImage open = j.Screen();
    if (c.typed) {
      TypeInto(j, c.canvas, c.setting, c.typed);
    } else {
      // The preset flashes while it is pressed and the dialog's sizes follow it: the flash alone
      // may come and go between two looks at a slow program.
      j.Click(Journey::Centre(setting));
      ASSERT_TRUE(j.WaitForChange(open, j.Canvas(c.canvas))) << "the dialog does not show the click";
    }
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas(c.canvas)));
    j.Shot(std::string(c.canvas) + "-1-set-" + ClosingName(c.how));
    if (c.relaysOut) {
      firstLayout = before;
      const CImage up = j.Screen();
      CloseDialog(j, c.canvas, c.how);
      ASSERT_TRUE(WaitForDialogGone(j, c.canvas, up)) << "the dialog stayed";
      j.MoveTo(AwayFromView(j));
      ASSERT_TRUE(j.WaitUntilStill());
      j.Shot(std::string(c.canvas) + "-2-closed-" + ClosingName(c.how));
      EXPECT_LT(SameShare(before, j.Screen(), console), 0.9) << "the document size did not change";
      continue;
    }
    ASSERT_TRUE(CloseAndSeeGone(j, c.canvas, c.how, j.Screen()));
    const CImage after = SettledView(j);
    j.Shot(std::string(c.canvas) + "-2-closed-" + ClosingName(c.how));
    const double same = SameShare(before, after, j.ViewArea());
    if (!Keeps(c.how)) {
      EXPECT_GT(same, 0.999) << "the dropped setting reached the document";
      continue;
    }
    EXPECT_LT(same, 0.999) << "the setting did not reach the document";
    // The first document size again: the view nearly as it was before the panorama (the window's
    // small tool strip at its top left may show since the layout changed).
    if (firstLayout.Width() > 0) {
      EXPECT_GT(SameShare(firstLayout, after, j.ViewArea()), 0.99) << "the first size did not come back";
    }
  }
  EXPECT_EQ(j.Quit(), 0);
}

// The polygon smoothing dialog has no cancel (its smoothing acts at once): "ok", Return and
// Escape close it. The main camera's editor is the camera dialog with the main camera's own tabs
// (links and animation), reached when the view looks through it.
TEST(Journey, ThePolygonSmoothingAndMainCameraEditorsClose) {
  struct EditorOpening {
    const char* canvas;
    const char* select;  // the create palette's element that makes the object; none for the camera
    std::vector<Closing> ways;
  };
  const EditorOpening editors[] = {
      {"edit poly", "stone", {Closing::kOk, Closing::kEnter, Closing::kEsc}},
      {"edit camera", nullptr, {Closing::kOk, Closing::kCancel, Closing::kEnter, Closing::kEsc}},
  };
  Journey j("mesh_camera_editors");
  ASSERT_TRUE(j.StartAndEndSplash());
  for (const EditorOpening& e : editors) {
    SCOPED_TRACE(e.canvas);
    if (e.select) {
      ASSERT_TRUE(CreateFromPalette(j, e.select));
    } else {
      // The view control's right arrow goes from the director's camera to the main camera.
      const QRect control = j.Element("control palette", "view control");
      const CImage before = j.Screen();
      j.Click({control.left + 116, (control.top + control.bottom) / 2});
      ASSERT_TRUE(j.WaitForChange(before, j.ViewArea())) << "the view did not go to the main camera";
      SettledView(j);
      j.Shot("main-camera");
    }
    for (const Closing how : e.ways) {
      SCOPED_TRACE(ClosingName(how));
      const CImage before = j.Screen();
      if (e.select)
        ASSERT_TRUE(j.MenuCommand("Objects", "Edit Object"));
      else
        ASSERT_TRUE(ChooseFromPopup(j, "control palette", "camera options menu", kMainEditCameraRow));
      ASSERT_TRUE(WaitForDialog(j, e.canvas, before));
      j.Shot(std::string(e.canvas) + "-" + ClosingName(how));
      ASSERT_TRUE(CloseAndSeeGone(j, e.canvas, how, j.Screen()));
      SettledView(j);
    }
  }
  EXPECT_EQ(j.Quit(), 0);
}

// The replicate dialog opens in the field used last, its value selected, so that the next number
// typed goes there: the dialog says so.
TEST(Journey, TheReplicateDialogSaysItOpensInTheFieldUsedLast) {
  constexpr const char* kReplicate = "replicate";
  Journey j("replicate_note");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const CImage before = j.Screen();
  ASSERT_TRUE(j.MenuCommand("Objects", "Multi-Replicate", {"Edit Object"}));
  ASSERT_TRUE(WaitForDialog(j, kReplicate, before));
  const QRect note = j.Element(kReplicate, "focus note");
  ASSERT_GT(note.Width(), 0) << "the replicate dialog has no note";
  const CImage said =
      TextOver(FacePicture(note, j.CanvasBackground(kReplicate)), DataFileStyle("replicate.dat", 6),
               "Opens in the field used last, its value selected");
  EXPECT_TRUE(j.WaitFor(note, [&](const CImage& s) { return ShowsPicture(s, said, note); }))
      << "the replicate dialog does not say where it opens";
  j.Shot("1-replicate");
  const CImage up = j.Screen();
  j.Key("Escape");
  EXPECT_TRUE(WaitForDialogGone(j, kReplicate, up)) << "the replicate dialog stayed";
  EXPECT_EQ(j.Quit(), 0);
}

// Shift+Tab goes back through the fields as Tab goes on: from the number of copies round to the
// last scale field, then to the one before it. The chord comes at once, as the window system
// sends a Shift+Tab typed quickly, so Shift is let go before the dialog takes the Tab.
TEST(Journey, ShiftTabInTheReplicateDialogGoesBackThroughTheFields) {
  constexpr const char* kReplicate = "replicate";
  Journey j("replicate_back_tab");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const CImage before = j.Screen();
  ASSERT_TRUE(j.MenuCommand("Objects", "Multi-Replicate", {"Edit Object"}));
  ASSERT_TRUE(WaitForDialog(j, kReplicate, before));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kReplicate)));
  // The dialog opens in the number of copies; each step lands in `field`, never in `forward`,
  // where Tab would have gone.
  const struct {
    const char* field;
    const char* forward;
    const char* typed;
  } steps[] = {{"scale z", "offset x", "9"}, {"scale y", "quanity", "8"}, {"scale x", "scale z", "7"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.field);
    const CImage open = j.Screen();
    j.Key("Tab", Journey::kShift);
    j.Type(step.typed);
    EXPECT_TRUE(j.WaitForChange(open, j.Element(kReplicate, step.field)))
        << "what was typed after Shift+Tab did not reach " << step.field;
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kReplicate)));
    EXPECT_GT(SameShare(open, j.Screen(), j.Element(kReplicate, step.forward)), 0.999)
        << "Shift+Tab went forward to " << step.forward;
    j.Shot(std::string("back-tab-") + step.typed);
  }
  const CImage up = j.Screen();
  j.Key("Escape");
  EXPECT_TRUE(WaitForDialogGone(j, kReplicate, up)) << "the replicate dialog stayed";
  EXPECT_EQ(j.Quit(), 0);
}
