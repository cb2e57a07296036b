// The transform editor opens in the real program's window under a virtual X display, by the
// message the edit palette sends for its rotate group, with a sphere selected; the shot is saved
// to the screenshots folder and checked by its pixels. ctest's "editors_smoke_xvfb" gives it the
// display and the folder; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "app/CUIController.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "editors/CTransformEditor.h"
#include "support/ShotPixels.h"

namespace {

TEST(EditorsSmoke, TheTransformEditorOpensInTheWindowFromTheEditPalette) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect at{};
  std::vector<QRect> fields;
  std::vector<std::string> texts;
  bool rotateFocused = false;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    if (CDocWindow* w = r.peers->Window()) w->CreateSphere();
    CElementMessage open(CElementMessage::kUsed, "3d transformation", nullptr, "edit palette",
                         CElementMessage::kBroadcast);
    open.data[0] = CTransformEditor::kGroupRotate;
    ui.Function().Broadcast(open);
    auto* editor = dynamic_cast<CTransformEditor*>(ui.Canvas(kWordTransformEditor));
    if (!editor || !editor->Visible()) return;
    at = editor->Location();
    for (const char* name : CTransformEditor::kFieldNames) {
      CElement* e = nullptr;
      if (editor->FindByName(name, &e) != 0) continue;
      fields.push_back(editor->LocalToQuorlDesktopRect(e->PhLocation()));
      CEditField* field = ElementEditField(e);
      texts.push_back(field ? field->GetText() : "?");
      if (field && field->Focused() && std::string(name) == "rotate x") rotateFocused = true;
    }
    r.Shoot("editors_edit_3dtrans");
    editor->EndModal();
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  ASSERT_TRUE(WritePng(shot, dir + "/" + run.shots[0].first + ".png"));
  ASSERT_EQ(fields.size(), 9u);
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "100", "100", "100"}));
  EXPECT_TRUE(rotateFocused);
  ASSERT_GT(at.Width(), 300);
  ASSERT_GE(at.left, 0);
  ASSERT_LE(at.right, shot.Width());
  ASSERT_LE(at.bottom, shot.Height());
  // The dialog's light face in its frame under a blue band, with dark captions, in the middle of
  // the window.
  const size_t area = size_t(at.Width()) * size_t(at.Height());
  EXPECT_GT(CountShotPixels(shot, at, [](uint32_t p) { return p == 0xF4F5F7; }), area / 3);
  EXPECT_GT(CountShotPixels(shot, at, [](uint32_t p) { return p == 0x4C6A90; }), size_t(at.Width()) * 20);
  EXPECT_GT(CountShotPixels(shot, at, IsDarkText), 300u);
  EXPECT_NEAR((at.left + at.right) / 2, shot.Width() / 2, 2);
  EXPECT_NEAR((at.top + at.bottom) / 2, shot.Height() / 2, 2);
  // Each field: white, with its number in dark digits; "rotate x" focused, its text selected
  // (the selection's blue band).
  for (size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(CTransformEditor::kFieldNames[i]);
    const QRect f = fields[i];
    const size_t fieldArea = size_t(f.Width()) * size_t(f.Height());
    EXPECT_GT(CountShotPixels(shot, f, [](uint32_t p) { return p == 0xFFFFFF; }), fieldArea / 2);
    if (i != 3) {
      EXPECT_GT(CountShotPixels(shot, f, IsDarkText), 10u);
    }
  }
  EXPECT_GT(CountShotPixels(shot, fields[3], [](uint32_t p) { return p == 0x3370D0; }), 20u);
}

}  // namespace
