// The object editors a user opens with Objects > Edit Object on a new object of their kind
// close by "ok", by "cancel", by Return and by Escape; after each close the editor is gone and
// the palettes answer again.
#include <gtest/gtest.h>

#include <string>

#include "journeys/DialogSteps.h"

namespace {

struct EditorCase {
  const char* create;  // the create palette's element that makes the object
  const char* canvas;  // its editor
};

}  // namespace

TEST(Journey, TheObjectEditorsCloseByOkCancelReturnAndEscape) {
  const EditorCase editors[] = {
      {"torus", "edit tori"},
      {"radial light", "edit light"},
  };
  Journey j("editors");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  for (const EditorCase& e : editors) {
    SCOPED_TRACE(e.canvas);
    const CImage empty = j.Screen();
    j.Click("create palette", e.create);
    ASSERT_TRUE(j.WaitForChange(empty, view));
    ASSERT_TRUE(j.WaitUntilStill(view));
    for (const Closing how : {Closing::kOk, Closing::kCancel, Closing::kEnter, Closing::kEsc}) {
      SCOPED_TRACE(ClosingName(how));
      const CImage before = j.Screen();
      ASSERT_TRUE(j.MenuCommand("Objects", "Edit Object"));
      ASSERT_TRUE(WaitForDialog(j, e.canvas, before));
      j.Shot(std::string(e.canvas) + "-" + ClosingName(how));
      const CImage up = j.Screen();
      CloseDialog(j, e.canvas, how);
      ASSERT_TRUE(WaitForDialogGone(j, e.canvas, up)) << "the editor stayed";
      EXPECT_TRUE(PalettesAnswer(j)) << "the palettes do not answer after the close";
      ASSERT_TRUE(j.WaitUntilStill());
    }
  }
  EXPECT_EQ(j.Quit(), 0);
}

// The torus editor opens with its tube radius field taking the keys, as the other dialogs do
// with their first field: a radius typed at once and Return reach the torus.
TEST(Journey, TheTorusEditorTakesATubeRadiusTypedAsSoonAsItOpens) {
  Journey j("torus_typed");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "torus"));
  const CImage before = SettledView(j);
  ASSERT_TRUE(j.MenuCommand("Objects", "Edit Object"));
  ASSERT_TRUE(WaitForDialog(j, "edit tori", before));
  j.Type("100");
  j.Shot("1-typed");
  const CImage up = j.Screen();
  j.Key("Return");
  ASSERT_TRUE(WaitForDialogGone(j, "edit tori", up)) << "the editor stayed";
  const CImage after = SettledView(j);
  j.Shot("2-closed");
  EXPECT_FALSE(ViewUnchanged(j, before, after)) << "the typed tube radius did not reach the torus";
  EXPECT_EQ(j.Quit(), 0);
}
