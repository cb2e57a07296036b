// The file dialog's list of a folder with more entries than it has rows: a scroll bar says there
// are more, and the mouse wheel scrolls the list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "journeys/JourneySteps.h"

TEST(Journey, TheFileDialogsListShowsItHoldsMoreAndScrollsWithTheWheel) {
  Journey j("file_list_wheel");
  // Fifteen scenes and the way up: more than the list's rows.
  for (int32_t i = 1; i <= 15; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/home/scene-%02d.tn3", int(i));
    std::ofstream(j.Folder() + name) << "x";
  }
  ASSERT_TRUE(j.StartAndEndSplash());
  const CImage before = j.Screen();
  j.Key("o", Journey::kCtrl);
  const QRect dialog = FileDialogRect(j);
  ASSERT_TRUE(j.WaitForChange(before, dialog) && j.WaitUntilStill(dialog)) << "no file dialog";
  const QRect list{dialog.left + 11, dialog.top + 51, dialog.right - 11,
                   dialog.top + 51 + CFileDialog::kRows * CFileDialog::kRowHeight};
  j.Shot("1-open");

  // The list's right edge, beside names too short to reach it, shows a scroll bar.
  const CImage shown = j.Screen();
  const QRect edge{list.right - 10, list.top + 1, list.right - 1, list.bottom - 1};
  const double marked = ShareOf(shown, edge, [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
  EXPECT_GT(marked, 0.3) << "nothing shows that the list holds more than it shows";
  if (marked <= 0.3) j.Keep("edge", shown, edge);

  // The wheel turned down over the list scrolls it; turned back up, it shows the top again.
  j.Wheel(Journey::Centre(list), -3);
  EXPECT_TRUE(j.WaitForChange(shown, list, 5000)) << "the wheel did not scroll the list";
  ASSERT_TRUE(j.WaitUntilStill(list));
  j.Shot("2-scrolled");
  j.Wheel(Journey::Centre(list), 3);
  EXPECT_TRUE(j.WaitFor(
      list, [&](const CImage& s) { return SameShare(s, shown, list) == 1.0; }, 5000))
      << "the wheel did not scroll the list back to its top";

  j.Key("Escape");
  ASSERT_TRUE(j.WaitFor(dialog, [&](const CImage& s) { return SameShare(s, before, dialog) > 0.9; }));
  EXPECT_EQ(j.Quit(), 0);
}
