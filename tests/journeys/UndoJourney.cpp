// Undo takes back the last edit or nothing: after an edit without an undo of its own (the camera
// editor's OK), Ctrl+Z leaves the older edit as it is.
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

  // Ctrl+Z, then Esc twice (the picture and back to the scene) to know the key was taken.
  j.Key("z", Journey::kCtrl);
  const CImage scene = j.Screen();
  j.Key("Escape");
  ASSERT_TRUE(j.WaitForChange(scene, view)) << "Esc did not show the picture";
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Key("Escape");
  const QRect afterUndo = UndoHandlesWhen(j, view, [](const QRect&) { return true; });
  j.Shot("2-after-ctrl-z");
  EXPECT_EQ(afterUndo.left, afterOk.left) << "Ctrl+Z took back the nudge made before the camera editor";
  EXPECT_EQ(afterUndo.top, afterOk.top);
  EXPECT_EQ(j.Quit(), 0);
}
