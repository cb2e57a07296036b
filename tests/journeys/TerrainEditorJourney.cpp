// The terrain editor as a user meets it: opened on a new terrain from the Objects menu, an edit
// made (Ctrl+I turns the heights upside down), and closed by each of its four ways. "ok" and
// Return keep the edit in the document as one undo step; "cancel" and Escape drop it. Return is
// "ok" here: the editor has no text field that would take it.
#include <gtest/gtest.h>

#include "journeys/DialogSteps.h"

namespace {

constexpr const char* kTerrainEditor = "terrain editor";

struct TerrainClose {
  Closing how;
  bool kept;  // the edit reaches the document
};

}  // namespace

TEST(Journey, TheTerrainEditorClosesByOkCancelEnterAndEscAndKeepsTheEditAsOneUndo) {
  Journey j("terrain_editor");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const QPoint away{view.right + 150, view.bottom + 60};
  const CImage empty = j.Screen();
  j.Click("create palette", "terrain");
  ASSERT_TRUE(j.WaitForChange(empty, view));
  j.MoveTo(away);
  ASSERT_TRUE(j.WaitUntilStill(view));
  const CImage made = j.Screen();

  const TerrainClose closes[] = {
      {Closing::kCancel, false}, {Closing::kEsc, false}, {Closing::kOk, true}, {Closing::kEnter, true}};
  for (const TerrainClose& c : closes) {
    SCOPED_TRACE(ClosingName(c.how));
    const CImage before = j.Screen();
    ASSERT_TRUE(j.MenuCommand("Objects", "Edit Object"));
    ASSERT_TRUE(WaitForDialog(j, kTerrainEditor, before)) << "the terrain editor did not open";
    const QRect editor = j.Canvas(kTerrainEditor);
    const CImage open = j.Screen();
    // Ctrl+I turns the heights upside down: the flat picture of them turns to its negative.
    const QRect flat = j.Element(kTerrainEditor, "2d preview");
    j.Key("i", Journey::kCtrl);
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return SameShare(s, open, flat) < 0.5; }))
        << "Ctrl+I did not invert the heights";
    ASSERT_TRUE(j.WaitUntilStill(editor));
    j.Shot(std::string("1-edited-") + ClosingName(c.how));
    CloseDialog(j, kTerrainEditor, c.how);
    ASSERT_TRUE(WaitForDialogGone(j, kTerrainEditor, open)) << "the terrain editor stayed";
    j.MoveTo(away);
    ASSERT_TRUE(j.WaitUntilStill(view));
    j.Shot(std::string("2-closed-") + ClosingName(c.how));
    if (c.kept) {
      EXPECT_TRUE(j.WaitForChange(before, view, 0)) << "the edit did not reach the terrain";
      // One undo takes the whole edit back (and the next opening starts from there).
      const CImage after = j.Screen();
      j.Key("z", Journey::kCtrl);
      EXPECT_TRUE(j.WaitForChange(after, view)) << "undo did nothing";
      j.MoveTo(away);
      ASSERT_TRUE(j.WaitUntilStill(view));
      EXPECT_FALSE(j.WaitForChange(before, view, 0)) << "one undo did not give the terrain back";
    } else {
      EXPECT_FALSE(j.WaitForChange(before, view, 0)) << "the dropped edit reached the terrain";
    }
    EXPECT_TRUE(PalettesAnswer(j)) << "the palettes do not answer after the close";
    j.MoveTo(away);
    ASSERT_TRUE(j.WaitUntilStill(view));
  }
  // Every edit was dropped or undone: the terrain is as it was made.
  EXPECT_FALSE(j.WaitForChange(made, view, 0)) << "the terrain is not as it was made";
  EXPECT_EQ(j.Quit(), 0);
}
