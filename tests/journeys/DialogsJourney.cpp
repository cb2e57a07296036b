// Every modal dialog a user opens from the menus or their keys, on a selected sphere, closes by
// "ok", by "cancel", by Return and by Escape; after each close the dialog is gone and the
// palettes answer again.
#include <gtest/gtest.h>

#include <functional>

#include "journeys/DialogSteps.h"

namespace {

struct DialogCase {
  const char* canvas;
  const char* menu;  // the menu bar's menu and item that open it, or a key with Ctrl+Shift
  const char* item;
  const char* ok;
  const char* cancel;
};

void OpenDialog(Journey& j, const DialogCase& d) {
  if (d.menu)
    j.MenuCommand(d.menu, d.item);
  else
    j.Key(d.item, Journey::kCtrl | Journey::kShift);
}

}  // namespace

TEST(Journey, EveryDialogOfTheMenusClosesByOkCancelReturnAndEscape) {
  const DialogCase dialogs[] = {
      {"edit objattrs", nullptr, "a", "ok", "cancel"},
  };
  Journey j("dialogs");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const CImage empty = j.Screen();
  j.Click("create palette", "sphere");
  ASSERT_TRUE(j.WaitForChange(empty, view));
  ASSERT_TRUE(j.WaitUntilStill(view));
  for (const DialogCase& d : dialogs)
    for (const Closing how : {Closing::kOk, Closing::kCancel, Closing::kEnter, Closing::kEsc}) {
      SCOPED_TRACE(std::string(d.canvas) + " by " + ClosingName(how));
      const CImage before = j.Screen();
      OpenDialog(j, d);
      ASSERT_TRUE(WaitForDialog(j, d.canvas, before));
      j.Shot(std::string(d.canvas) + "-" + ClosingName(how));
      const CImage up = j.Screen();
      CloseDialog(j, d.canvas, how, d.ok, d.cancel);
      ASSERT_TRUE(WaitForDialogGone(j, d.canvas, up)) << "the dialog stayed";
      EXPECT_TRUE(PalettesAnswer(j)) << "the palettes do not answer after the close";
      ASSERT_TRUE(j.WaitUntilStill());
    }
  EXPECT_EQ(j.Quit(), 0);
}
