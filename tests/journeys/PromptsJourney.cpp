// The small questions the program asks before it drops changes: "revert changes" (File > Revert on
// a changed document) and "save changes" (Quit on a changed document). Each closes by its answer
// buttons, Return and Escape, and the answer that drops the changes by the Ctrl chord its button
// names; after a close the prompt is gone and the palettes answer; only the answer that acts
// changes the document or the file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "journeys/DialogSteps.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Journey, TheRevertAndSavePromptsCloseEveryWayAndOnlyTheirAnswerActs) {
  constexpr const char* kRevert = "revert changes";
  constexpr const char* kSave = "save changes";
  Journey j("prompts");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  ASSERT_TRUE(SaveAs(j, j.Folder(), "prompted"));
  const std::string file = j.Folder() + "/prompted.tn3";
  const std::string saved = FileBytes(file);
  ASSERT_FALSE(saved.empty());
  // Revert reads the file a document was opened from: the saved scene is opened again.
  const CImage beforeOpen = j.Screen();
  j.Key("o", Journey::kCtrl);
  ASSERT_TRUE(ChooseByTypedPath(j, beforeOpen, file));
  ASSERT_TRUE(j.WaitForChange(beforeOpen, j.ViewArea()));
  SettledView(j);

  // Revert: "revert cancel", Escape and Return keep the new cube; a click on "revert" and Ctrl+R,
  // the chord its button names, take it away. A letter typed at the prompt answers nothing.
  struct Answer {
    const char* what;
    const char* click;  // the element clicked, else
    const char* key;    // the key pressed with
    uint32_t modifiers;
    bool reverts;
  };
  const Answer answers[] = {{"cancel", "revert cancel", nullptr, 0, false},
                            {"esc", nullptr, "Escape", 0, false},
                            {"enter", nullptr, "Return", 0, false},
                            {"revert", "revert", nullptr, 0, true},
                            {"ctrl-r", nullptr, "r", Journey::kCtrl, true}};
  bool changed = false;
  for (const Answer& a : answers) {
    SCOPED_TRACE(std::string(kRevert) + " by " + a.what);
    if (!changed) {
      ASSERT_TRUE(CreateFromPalette(j, "cube"));
    }
    changed = true;
    const CImage withCube = SettledView(j);
    ASSERT_TRUE(j.MenuCommand("File", "Revert"));
    ASSERT_TRUE(WaitForDialog(j, kRevert, withCube));
    const CImage up = j.Screen();
    j.Type("r");
    j.WaitUntilStill(j.Canvas(kRevert));
    ASSERT_GT(SameShare(up, j.Screen(), j.Canvas(kRevert)), 0.99) << "a typed letter answered the prompt";
    j.Shot(std::string("revert-") + a.what);
    if (a.click)
      j.Click(kRevert, a.click);
    else
      j.Key(a.key, a.modifiers);
    ASSERT_TRUE(WaitForDialogGone(j, kRevert, up)) << "the prompt stayed";
    EXPECT_TRUE(PalettesAnswer(j)) << "the palettes do not answer after the prompt";
    const CImage after = SettledView(j);
    if (a.reverts) {
      EXPECT_LT(SameShare(withCube, after, j.ViewArea()), 0.999) << "the cube stayed after the revert";
      changed = false;
    } else {
      EXPECT_GT(SameShare(withCube, after, j.ViewArea()), 0.999) << "the document changed without a revert";
    }
  }

  // Quit: "save cancel" and Escape leave the program running with its changes; Return saves them
  // to the document's file and the program ends.
  ASSERT_TRUE(CreateFromPalette(j, "cube"));
  for (const Closing how : {Closing::kCancel, Closing::kEsc}) {
    SCOPED_TRACE(std::string(kSave) + " by " + ClosingName(how));
    const CImage before = SettledView(j);
    j.Key("q", Journey::kCtrl);
    ASSERT_TRUE(WaitForDialog(j, kSave, before));
    j.Shot(std::string("save-") + ClosingName(how));
    ASSERT_TRUE(CloseAndSeeGone(j, kSave, how, j.Screen(), "save", "save cancel"));
    EXPECT_TRUE(j.Running()) << "the program ended after " << ClosingName(how);
    EXPECT_EQ(FileBytes(file), saved) << "the file changed after " << ClosingName(how);
  }
  const CImage before = SettledView(j);
  j.Key("q", Journey::kCtrl);
  ASSERT_TRUE(WaitForDialog(j, kSave, before));
  j.Key("Return");
  EXPECT_EQ(j.WaitForExit(), 0) << "Return on the save prompt did not end the program";
  EXPECT_NE(FileBytes(file), saved) << "Return on the save prompt did not save the changes";
}

// The report a finished render shows has one answer, "ok": it closes by it, by Return and by
// Escape, and the palettes answer afterwards.
TEST(Journey, TheRenderReportClosesByOkReturnAndEscape) {
  constexpr const char* kReport = "report render time";
  Journey j("render_report");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  for (const Closing how : {Closing::kOk, Closing::kEnter, Closing::kEsc}) {
    SCOPED_TRACE(ClosingName(how));
    SettledView(j);
    j.Click("control palette", "clear & render button");
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000))
        << "the render did not end in its report";
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kReport)));
    j.Shot(std::string("report-") + ClosingName(how));
    ASSERT_TRUE(CloseAndSeeGone(j, kReport, how, j.Screen()));
  }
  EXPECT_EQ(j.Quit(), 0);
}
