// What the document lets go of (at File > New, Delete, Undo) is gone from the editors and palettes
// too: an editor opened afterwards works on the document of now, and a list that showed the
// object shows it no more. Under the sanitizers a freed object read anywhere ends the program.
#include <gtest/gtest.h>

#include <string>

#include "journeys/DialogSteps.h"

namespace {

constexpr int32_t kLetGoLightOptions = 1220;

// File > New by its key on a changed document: "Don't Save", then Document Setup's OK. True once
// the new document's view stands still.
bool LetGoNewDocument(Journey& j) {
  const CImage before = j.Screen();
  j.Key("n", Journey::kCtrl);
  if (!WaitForDialog(j, "save changes", before)) return false;
  const CImage asked = j.Screen();
  j.Click("save changes", "dont save");
  if (!WaitForDialog(j, "doc setup", asked)) return false;
  const CImage setup = j.Screen();
  j.Click("doc setup", "ok");
  if (!WaitForDialogGone(j, "doc setup", setup)) {
    ADD_FAILURE() << "Document Setup stayed";
    return false;
  }
  j.MoveTo(AwayFromView(j));
  return j.WaitUntilStill(j.ViewArea());
}

// Objects > Edit Object on the selected light: true once the light editor is up and its preview
// has settled.
bool LetGoOpenLightEditor(Journey& j) {
  const CImage before = SettledView(j);
  if (!j.MenuCommand("Objects", "Edit Object")) return false;
  if (!WaitForDialog(j, "edit light", before)) return false;
  return j.WaitUntilStill(j.Element("edit light", "light preview"));
}

// The time room by its button on the time palette, up and still.
bool LetGoOpenTimeRoom(Journey& j) {
  const QRect room = j.Canvas("time room");
  const CImage before = j.Screen();
  j.Click("time palette", "time room button");
  return j.WaitForChange(before, room) && j.WaitUntilStill(room);
}

bool LetGoCloseTimeRoom(Journey& j) {
  const CImage up = j.Screen();
  j.Click("time room", "ok");
  return WaitForDialogGone(j, "time room", up) && j.WaitUntilStill(j.ViewArea());
}

}  // namespace

// The light editor's scene preview shows the document it opens on: after File > New the next
// light's editor comes up over the new document, and the program goes on.
TEST(Journey, TheLightEditorsScenePreviewOpensOverTheNewDocumentAfterFileNew) {
  Journey j("letgo_light");
  ASSERT_TRUE(StartWith(j, "radial light"));
  ASSERT_TRUE(LetGoOpenLightEditor(j));
  const int32_t scene = j.MenuRowOf("edit light", kLetGoLightOptions, "Scene Preview");
  ASSERT_GE(scene, 0);
  ASSERT_TRUE(ChooseFromPopup(j, "edit light", "light options", scene));
  ASSERT_TRUE(j.WaitUntilStill(j.Element("edit light", "light preview")));
  j.Shot("1-scene-preview");
  ASSERT_TRUE(CloseAndSeeGone(j, "edit light", Closing::kOk, j.Screen()));

  ASSERT_TRUE(LetGoNewDocument(j));
  ASSERT_TRUE(CreateFromPalette(j, "radial light"));
  ASSERT_TRUE(LetGoOpenLightEditor(j)) << "the light editor did not come up after File > New";
  j.Shot("2-after-new");
  ASSERT_TRUE(CloseAndSeeGone(j, "edit light", Closing::kCancel, j.Screen()));
  EXPECT_EQ(j.Quit(), 0);
}

// Ctrl+Z in the time room takes back a sphere's creation in the document as the Edit menu's Undo
// does: the room lists and draws the scene as it was before the sphere, and the window's view,
// once the room is closed, shows no sphere either; a new object then drops the undone sphere for
// good without anything still reaching it.
TEST(Journey, CtrlZInTheTimeRoomTakesBackASpheresCreationInTheRoomAndTheView) {
  Journey j("letgo_time_room");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const QRect rows = j.Element("time room", "timeline area");
  const QRect preview = j.Element("time room", "preview screen area");
  const CImage emptyView = SettledView(j);
  ASSERT_TRUE(LetGoOpenTimeRoom(j));
  j.MoveTo(AwayFromView(j));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("time room")));
  const CImage emptyRoom = j.Screen();
  j.Shot("1-room-without-sphere");
  ASSERT_TRUE(LetGoCloseTimeRoom(j));

  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  ASSERT_TRUE(LetGoOpenTimeRoom(j));
  j.MoveTo(AwayFromView(j));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("time room")));
  const CImage withSphere = j.Screen();
  j.Shot("2-room-with-sphere");
  ASSERT_LT(SameShare(withSphere, emptyRoom, rows), 0.999) << "the room does not list the new sphere";

  j.Key("z", Journey::kCtrl);
  ASSERT_TRUE(j.WaitForChange(withSphere, preview));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("time room")));
  const CImage undone = j.Screen();
  j.Shot("3-room-after-ctrl-z");
  EXPECT_GT(SameShare(undone, emptyRoom, rows), 0.999) << "the room still lists the undone sphere";
  EXPECT_GT(SameShare(undone, emptyRoom, preview), 0.999) << "the room still draws the undone sphere";

  ASSERT_TRUE(LetGoCloseTimeRoom(j));
  const CImage after = SettledView(j);
  j.Shot("4-view-after-room");
  EXPECT_GT(SameShare(after, emptyView, view), 0.999) << "the view still draws the undone sphere";

  // A new object takes the one undo's place: the undone sphere is freed now.
  ASSERT_TRUE(CreateFromPalette(j, "cube"));
  j.Key("Delete");
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("5-cube-made-and-deleted");
  EXPECT_EQ(j.Quit(), 0);
}
