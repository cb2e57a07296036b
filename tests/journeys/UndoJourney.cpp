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

}  // namespace

TEST(Journey, CtrlZAfterTheCameraEditorLeavesTheOlderEditAsItIs) {
  constexpr int32_t kEditCameraRow = 3;  // "Edit Camera" of the camera options popup
  Journey j("undo_after_camera");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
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

  const QRect afterUndo = HandlesAfterCtrlZ(j, view);
  j.Shot("2-after-ctrl-z");
  EXPECT_EQ(afterUndo.left, afterOk.left) << "Ctrl+Z took back the nudge made before the camera editor";
  EXPECT_EQ(afterUndo.top, afterOk.top);
  EXPECT_EQ(j.Quit(), 0);
}

// The time palette's Del Key takes the sphere's keys with no undo of its own: Ctrl+Z after it
// cannot bring them back, and must not take back the nudge made before it instead.
TEST(Journey, CtrlZAfterDelKeyLeavesTheOlderEditAsItIs) {
  Journey j("undo_after_del_key");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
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

  const QRect afterUndo = HandlesAfterCtrlZ(j, view);
  j.Shot("3-after-ctrl-z");
  EXPECT_EQ(afterUndo.left, nudged.left) << "Ctrl+Z took back the nudge made before Del Key";
  EXPECT_EQ(afterUndo.top, nudged.top);
  EXPECT_EQ(j.Quit(), 0);
}
