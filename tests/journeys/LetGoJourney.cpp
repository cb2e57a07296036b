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
