// The small questions the program asks before it drops changes: "revert changes" (File > Revert on
// a changed document) and "save changes" (Quit on a changed document). Each closes by its answer
// buttons, Return and Escape; after a close the prompt is gone and the palettes answer; only the
// answer that acts changes the document or the file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/CPaletteCanvas.h"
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

  // Revert: "revert cancel" and Escape keep the new cube, "revert" and Return take it away.
  bool changed = false;
  for (const Closing how : kDropsThenKeeps) {
    SCOPED_TRACE(std::string(kRevert) + " by " + ClosingName(how));
    if (!changed) {
      ASSERT_TRUE(CreateFromPalette(j, "cube"));
    }
    changed = true;
    const CImage withCube = SettledView(j);
    ASSERT_TRUE(j.MenuCommand("File", "Revert"));
    ASSERT_TRUE(WaitForDialog(j, kRevert, withCube));
    // Read first: Return, the answer that drops the changes, is held back from a prompt just shown.
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kRevert), CPaletteCanvas::kPromptReadingMs));
    j.Shot(std::string("revert-") + ClosingName(how));
    ASSERT_TRUE(CloseAndSeeGone(j, kRevert, how, j.Screen(), "revert", "revert cancel"));
    const CImage after = SettledView(j);
    if (Keeps(how)) {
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
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, kReport, "ok"); }, 60000))
        << "the render did not end in its report";
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kReport)));
    j.Shot(std::string("report-") + ClosingName(how));
    ASSERT_TRUE(CloseAndSeeGone(j, kReport, how, j.Screen()));
  }
  EXPECT_EQ(j.Quit(), 0);
}
