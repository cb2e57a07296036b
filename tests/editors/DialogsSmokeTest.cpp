// The prompts, the preferences dialog and the render report open in the real program's window
// under a virtual X display, each saved to the screenshots folder and checked by its pixels.
// ctest's "editors_smoke_xvfb" gives it the display and the folder; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "app/CUIController.h"
#include "editors/CPrefsDialog.h"
#include "editors/CRenderReportDialog.h"
#include "editors/CSaveNewTextureDialog.h"

namespace {

struct DialogShot {
  const char* file;
  int32_t word;
  QRect at{};  // where the dialog lay, desktop coordinates
};

TEST(EditorsSmoke, TheSixDialogsOpenInTheWindow) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  std::vector<DialogShot> dialogs = {
      {"editors_save_new_texture", kWordSaveNewTexture}, {"editors_replace_texture", kWordReplaceTexture},
      {"editors_save_changes", kWordSaveChanges},        {"editors_revert_changes", kWordRevertChanges},
      {"editors_preferences", kWordPrefsDialog},         {"editors_render_report", kWordRenderReport}};
  std::string nameShown;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    for (DialogShot& d : dialogs) {
      CPaletteCanvas* dialog = ui.Canvas(d.word);
      if (!dialog || dialog->EnsureSetUp() != 0) continue;
      if (auto* name = dynamic_cast<CSaveNewTextureDialog*>(dialog)) {
        name->SetInfoText(CSaveNewTextureDialog::kInfoRename);
        name->Open("Granite cliffs");
        nameShown = name->Field()->GetText();
      } else if (auto* prefs = dynamic_cast<CPrefsDialog*>(dialog)) {
        prefs->LoadValues();
        prefs->BringUpModal(false);
      } else if (auto* report = dynamic_cast<CRenderReportDialog*>(dialog)) {
        CRenderStats stats;
        stats.pixelsRendered = 172800, stats.pixelsAntialiased = 20480;
        stats.primaryRays = 172800, stats.shadowRays = 1234567;
        stats.firstHitHits = 98765, stats.firstHitMisses = 5000000000;
        stats.Finish(3723);
        report->SetStats("Valley at dusk", &stats);
        report->BringUpModal(false);
      } else {
        dialog->BringUpModal(false);
      }
      d.at = dialog->Location();
      r.Shoot(d.file);
      dialog->EndModal();
    }
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), dialogs.size());
  EXPECT_EQ(nameShown, "Granite cliffs");
  for (size_t i = 0; i < dialogs.size(); ++i) {
    const auto& [name, shot] = run.shots[i];
    SCOPED_TRACE(name);
    ASSERT_TRUE(WritePng(shot, dir + "/" + name + ".png"));
    const QRect r = dialogs[i].at;
    ASSERT_GT(r.Width(), 200);
    ASSERT_GE(r.left, 0);
    ASSERT_LE(r.right, shot.Width());
    ASSERT_LE(r.bottom, shot.Height());
    const size_t area = size_t(r.Width()) * size_t(r.Height());
    // The dialog's light face, its blue band or buttons, and lines of dark text.
    EXPECT_GT(CountShotPixels(shot, r, [](uint32_t p) { return p == 0xF4F5F7; }), area / 3);
    EXPECT_GT(CountShotPixels(shot, r, [](uint32_t p) { return p == 0x4C6A90; }), 300u);
    EXPECT_GT(CountShotPixels(shot, r, IsDarkText), 150u);
    // Centred in the window.
    EXPECT_NEAR((r.left + r.right) / 2, shot.Width() / 2, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, shot.Height() / 2, 2);
  }
}

}  // namespace
