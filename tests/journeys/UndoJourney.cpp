// Undo takes back the last edit or nothing: after an edit without an undo of its own (the camera
// editor's OK, the time palette's Del Key), Ctrl+Z leaves the older edit as it is.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "journeys/DialogSteps.h"

namespace {

// Waits for the view's selection handles to stand still where `test` wants them; their bounds.
QRect UndoHandlesWhen(Journey& j, const QRect& view, const std::function<bool(const QRect&)>& test) {
  QRect found{};
  j.WaitFor(view, [&](const CImage& s) {
    found = HandleBounds(s, view);
    return found.Width() > 0 && test(found);
  });
  j.WaitUntilStill(view);
  return HandleBounds(j.Screen(), view);
}

// Ctrl+Z, then Esc twice (the picture and back to the scene) to know the key was taken; the
// handles' bounds after it.
QRect HandlesAfterCtrlZ(Journey& j, const QRect& view) {
  j.Key("z", Journey::kCtrl);
  const CImage scene = j.Screen();
  j.Key("Escape");
  if (!j.WaitForChange(scene, view) || !j.WaitUntilStill(view)) {
    ADD_FAILURE() << "Esc did not show the picture";
    return {};
  }
  j.Key("Escape");
  return UndoHandlesWhen(j, view, [](const QRect&) { return true; });
}

// Ctrl+Z after an edit without an undo of its own (`what`): the handles stay where `kept` shows
// them, the nudge made before that edit not taken back.
void ExpectCtrlZLeaves(Journey& j, const QRect& view, const QRect& kept, const std::string& shot,
                       const std::string& what) {
  const QRect afterUndo = HandlesAfterCtrlZ(j, view);
  j.Shot(shot);
  EXPECT_EQ(afterUndo.left, kept.left) << "Ctrl+Z took back the nudge made before " << what;
  EXPECT_EQ(afterUndo.top, kept.top);
}

}  // namespace

TEST(Journey, CtrlZAfterTheCameraEditorLeavesTheOlderEditAsItIs) {
  constexpr int32_t kEditCameraRow = 3;  // "Edit Camera" of the camera options popup
  Journey j("undo_after_camera");
  ASSERT_TRUE(StartWith(j, "sphere"));
  const QRect view = j.ViewArea();
  j.MoveTo({view.left + 40, view.top + 40});
  const QRect made = UndoHandlesWhen(j, view, [](const QRect&) { return true; });
  // An edit with its own undo: Right nudges the sphere.
  j.Key("Right");
  UndoHandlesWhen(j, view, [&](const QRect& h) { return h.left > made.left; });

  // The camera editor's OK: the view's field of view changes.
  const CImage before = SettledView(j);
  ASSERT_TRUE(ChooseFromPopup(j, "control palette", "camera options menu", kEditCameraRow));
  ASSERT_TRUE(WaitForDialog(j, "edit camera", before));
  TypeInto(j, "edit camera", "field of view", "30");
  ASSERT_TRUE(CloseAndSeeGone(j, "edit camera", Closing::kOk, j.Screen()) && j.WaitUntilStill());
  j.MoveTo({view.left + 40, view.top + 40});
  const QRect afterOk = UndoHandlesWhen(j, view, [](const QRect&) { return true; });
  j.Shot("1-after-ok");

  ExpectCtrlZLeaves(j, view, afterOk, "2-after-ctrl-z", "the camera editor");
  EXPECT_EQ(j.Quit(), 0);
}

// The time palette's Del Key takes the sphere's keys with no undo of its own: Ctrl+Z after it
// cannot bring them back, and must not take back the nudge made before it instead.
TEST(Journey, CtrlZAfterDelKeyLeavesTheOlderEditAsItIs) {
  Journey j("undo_after_del_key");
  ASSERT_TRUE(StartWith(j, "sphere"));
  const QRect view = j.ViewArea();
  const QPoint away{view.left + 40, view.top + 40};
  j.MoveTo(away);
  const QRect made = UndoHandlesWhen(j, view, [](const QRect&) { return true; });
  // Keys at time zero, then an edit with its own undo: Right nudges the sphere.
  j.Click("time palette", "add key");
  j.MoveTo(away);
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("time palette")));
  j.Key("Right");
  const QRect nudged = UndoHandlesWhen(j, view, [&](const QRect& h) { return h.left > made.left; });
  j.Shot("1-nudged");

  // Del Key: the keys at time zero go; the sphere stays where the nudge left it. (Had the click
  // missed, Ctrl+Z would take back the nudge as the last edit.)
  j.Click("time palette", "del key");
  j.MoveTo(away);
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("time palette")));
  const QRect afterDelete = UndoHandlesWhen(j, view, [](const QRect&) { return true; });
  ASSERT_EQ(afterDelete.left, nudged.left);
  j.Shot("2-keys-deleted");

  ExpectCtrlZLeaves(j, view, nudged, "3-after-ctrl-z", "Del Key");
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// The material editor's diffuse colour dot, and whether it shows the red the user chose.
QPoint UndoDiffuseDot(const Journey& j) {
  const QRect row = j.Element("mat comp", "color row 0");
  return {row.left + 20, row.top + 10};
}
bool UndoShowsRed(uint32_t p) { return (p & 0xFFFF) < 0x1010 && ((p >> 16) & 0xFF) > 0x80; }

}  // namespace

// Paste, Reset and Random replace the whole material: Ctrl+Z right after each brings back the
// material the user had made, not the one the editor opened with.
TEST(Journey, CtrlZAfterTheMaterialEditorsPasteResetOrRandomBringsBackTheMaterialBeforeThePress) {
  constexpr const char* kEditor = "mat comp";
  constexpr const char* kPicker = "color picker";
  Journey j("undo_material_buttons");
  ASSERT_TRUE(StartWith(j, "sphere"));
  CImage before = j.Screen();
  j.Key("m", Journey::kCtrl);
  ASSERT_TRUE(WaitForDialog(j, kEditor, before));
  // The material as it opened goes to the clipboard, for Paste.
  j.Click(kEditor, "copy");
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kEditor)));

  // The user's own material: a red diffuse colour from the colour picker (Alt+click on the dot).
  const QPoint dot = UndoDiffuseDot(j);
  before = j.Screen();
  j.Click(dot, Journey::kAlt);
  ASSERT_TRUE(WaitForDialog(j, kPicker, before));
  j.Click(kPicker, "rgb button");
  const char* const red[] = {"255", "0", "0"};
  for (int32_t bar = 0; bar < 3; ++bar) {
    TypeInto(j, kPicker, "bar text " + std::to_string(bar), red[bar]);
    j.Key("Tab");
  }
  const CImage up = j.Screen();
  j.Click(kPicker, "ok");
  ASSERT_TRUE(WaitForDialogGone(j, kPicker, up));
  const QRect dotArea{dot.x, dot.y, dot.x + 1, dot.y + 1};
  ASSERT_TRUE(j.WaitFor(dotArea, [&](const CImage& s) { return UndoShowsRed(s.Pixel(dot.x, dot.y)); }))
      << "the picker's red did not reach the material";
  j.Shot("1-red");

  for (const char* button : {"paste", "reset", "randomize"}) {
    SCOPED_TRACE(button);
    j.Click(kEditor, button);
    ASSERT_TRUE(j.WaitFor(dotArea, [&](const CImage& s) { return !UndoShowsRed(s.Pixel(dot.x, dot.y)); }))
        << "the button left the red";
    j.Shot(std::string("2-") + button);
    j.Key("z", Journey::kCtrl);
    const bool red = j.WaitFor(
        dotArea, [&](const CImage& s) { return UndoShowsRed(s.Pixel(dot.x, dot.y)); }, 5000);
    j.Shot(std::string("3-") + button + "-ctrl-z");
    EXPECT_TRUE(red) << "Ctrl+Z gave " << std::hex << (j.Pixel(dot) & 0xFFFFFF) << ", not the red";
  }
  before = j.Screen();
  j.Click(kEditor, "cancel");
  ASSERT_TRUE(WaitForDialogGone(j, kEditor, before));
  EXPECT_EQ(j.Quit(), 0);
}
