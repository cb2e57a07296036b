// The preset name dialogs and the hierarchy dialog open in the real program's window under a
// virtual X display, each saved to the screenshots folder and checked by its pixels. ctest's
// "editors_smoke_xvfb" gives it the display and the folder; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "app/CUIController.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CDeletePresetDialog.h"
#include "editors/CHierarchyDialog.h"

namespace {

struct FieldDialogShot {
  const char* file;
  int32_t word;
  QRect at{};     // the dialog, desktop coordinates
  QRect inner{};  // the name field or the list, desktop coordinates
};

TEST(EditorsSmoke, ThePresetNameAndHierarchyDialogsOpenInTheWindow) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  std::vector<FieldDialogShot> dialogs = {{"editors_add_preset", kWordAddPreset},
                                          {"editors_delete_preset", kWordDeletePreset},
                                          {"editors_edit_hierarchy", kWordHierarchy}};
  std::string nameShown;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    for (FieldDialogShot& d : dialogs) {
      CPaletteCanvas* dialog = ui.Canvas(d.word);
      if (!dialog || dialog->EnsureSetUp() != 0) continue;
      const char* inner = CHierarchyDialog::kListName;
      if (auto* add = dynamic_cast<CAddPresetDialog*>(dialog)) {
        add->SetName("Granite cliffs");
        add->DescriptionField()->SetText("Weathered grey stone with dark veins.");
        add->BringUp();
        nameShown = add->NameField()->GetText();
        inner = CAddPresetDialog::kNameField;
      } else if (dynamic_cast<CHierarchyDialog*>(dialog)) {
        CElementMessage open(CElementMessage::kUsed, CHierarchyDialog::kCanvasName, nullptr, "doc window", 0);
        dialog->HandleElementMessage(open);
      } else {
        dialog->BringUpModal(false);
        inner = "delete";
      }
      d.at = dialog->Location();
      CElement* e = nullptr;
      if (dialog->FindByName(inner, &e) == 0) d.inner = dialog->LocalToQuorlDesktopRect(e->PhLocation());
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
    const QRect r = dialogs[i].at, inner = dialogs[i].inner;
    ASSERT_GT(r.Width(), 200);
    ASSERT_GE(r.left, 0);
    ASSERT_LE(r.right, shot.Width());
    ASSERT_LE(r.bottom, shot.Height());
    ASSERT_GT(inner.Width(), 0);
    const size_t area = size_t(r.Width()) * size_t(r.Height());
    // The dialog's light face in its frame under a blue band, with lines of dark text, in the
    // middle of the window.
    EXPECT_GT(CountShotPixels(shot, r, [](uint32_t p) { return p == 0xF4F5F7; }), area / 4);
    EXPECT_GT(CountShotPixels(shot, r, [](uint32_t p) { return p == 0x4C6A90; }), size_t(r.Width()) * 3);
    EXPECT_GT(CountShotPixels(shot, r, [](uint32_t p) { return p == 0x5A6470; }), size_t(r.Width()));
    EXPECT_GT(CountShotPixels(shot, r, IsDarkText), 150u);
    EXPECT_NEAR((r.left + r.right) / 2, shot.Width() / 2, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, shot.Height() / 2, 2);
  }
  // The name field: white, the name focused with all of it selected (the selection's blue band
  // with the letters light on it).
  const CImage& add = run.shots[0].second;
  const QRect field = dialogs[0].inner;
  const size_t fieldArea = size_t(field.Width()) * size_t(field.Height());
  EXPECT_GT(CountShotPixels(add, field, [](uint32_t p) { return p == 0xFFFFFF; }), fieldArea / 3);
  EXPECT_GT(CountShotPixels(add, field, [](uint32_t p) { return p == 0x3370D0; }), 400u);
  // The description below it: dark letters on white.
  const QRect description{field.left, field.top + 50, field.right, field.bottom + 50};
  EXPECT_GT(CountShotPixels(add, description, IsDarkText), 40u);
  // The delete button's face with its caption.
  const CImage& del = run.shots[1].second;
  EXPECT_GT(CountShotPixels(del, dialogs[1].inner, IsDarkText), 30u);
  // The hierarchy's list: white all over.
  const CImage& list = run.shots[2].second;
  const QRect l = dialogs[2].inner;
  EXPECT_EQ(CountShotPixels(list, l, [](uint32_t p) { return p == 0xFFFFFF; }),
            size_t(l.Width()) * size_t(l.Height()));
}

}  // namespace
