// The document setup and replicate dialogs open in the real program's window under a virtual X
// display through the shell's commands, each saved to the screenshots folder and checked by its
// pixels. ctest's "editors_smoke_xvfb" gives it the display and the folder; anywhere else it is
// skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "app/CUIController.h"
#include "editors/CDocSetupDialog.h"
#include "editors/CReplicateDialog.h"

namespace {

struct DocDialogShot {
  const char* file;
  FourCC command;
  int32_t word;
  QRect at{};      // the dialog, desktop coordinates
  QRect chosen{};  // the doc setup's chosen resolution, or the replicate dialog's count field
};

TEST(EditorsSmoke, TheDocumentSetupAndReplicateDialogsOpenInTheWindow) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  std::vector<DocDialogShot> dialogs = {{"editors_doc_setup", MakeFourCC("dset"), kWordDocSetup},
                                        {"editors_replicate", MakeFourCC("mrep"), kWordReplicate}};
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    for (DocDialogShot& d : dialogs) {
      ui.DoCommand(d.command);
      CPaletteCanvas* dialog = ui.Canvas(d.word);
      if (!dialog || !dialog->Visible()) continue;
      d.at = dialog->Location();
      const char* inner = d.word == kWordDocSetup ? "render res 2 band" : "quanity";
      CElement* e = nullptr;
      if (dialog->FindByName(inner, &e) == 0) d.chosen = dialog->LocalToQuorlDesktopRect(e->PhLocation());
      r.Shoot(d.file);
      dialog->EndModal();
    }
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), dialogs.size());
  for (size_t i = 0; i < dialogs.size(); ++i) {
    const auto& [name, shot] = run.shots[i];
    SCOPED_TRACE(name);
    ASSERT_TRUE(WritePng(shot, dir + "/" + name + ".png"));
    const QRect r = dialogs[i].at, chosen = dialogs[i].chosen;
    ASSERT_GT(r.Width(), 300);
    ASSERT_GE(r.left, 0);
    ASSERT_LE(r.right, shot.Width());
    ASSERT_LE(r.bottom, shot.Height());
    ASSERT_GT(chosen.Width(), 0);
    const size_t area = size_t(r.Width()) * size_t(r.Height());
    // The light face in its frame under a blue band, with lines of dark text, in the middle of
    // the window.
    EXPECT_GT(CountShotPixels(shot, r, [](uint32_t p) { return p == 0xF4F5F7; }), area / 4);
    EXPECT_GT(CountShotPixels(shot, r, [](uint32_t p) { return p == 0x4C6A90; }), size_t(r.Width()) * 3);
    EXPECT_GT(CountShotPixels(shot, r, IsDarkText), 400u);
    EXPECT_NEAR((r.left + r.right) / 2, shot.Width() / 2, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, shot.Height() / 2, 2);
  }
  // The doc setup's chosen resolution: its band lit blue, its texts light on it.
  const CImage& setup = run.shots[0].second;
  const QRect band = dialogs[0].chosen;
  const size_t bandArea = size_t(band.Width()) * size_t(band.Height());
  EXPECT_GT(CountShotPixels(setup, band, [](uint32_t p) { return p == 0x4C6A90; }), bandArea / 2);
  EXPECT_GT(CountShotPixels(setup, band,
                            [](uint32_t p) {
                              return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 &&
                                     (p & 0xFF) > 0xC0;
                            }),
            20u);
  // The replicate dialog's count: white, the count focused with all of it selected.
  const CImage& replicate = run.shots[1].second;
  EXPECT_GT(CountShotPixels(replicate, dialogs[1].chosen, [](uint32_t p) { return p == 0x3370D0; }), 40u);
}

}  // namespace
