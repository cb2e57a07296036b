// The camera dialog opens over the main camera (and the family dialog at the pointer over a ball) in the real
// program's window under a virtual X display; each of its three tabs is saved to the screenshots folder and
// checked by its pixels. ctest's "editors_smoke_xvfb" gives it the display and the folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "TabbedDialogShots.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "app/CElementMessage.h"
#include "docwindow/CFamilyTable.h"
#include "editors/CCameraEditor.h"
#include "editors/CFamilyEditor.h"
#include "objects/C3dSphere.h"
#include "objects/C3dBaseCamera.h"

namespace {

struct CamTabShot {
  QRect dialog{};
  QRect tab{};      // the current tab, desktop coordinates
  QRect content{};  // an element only this tab shows, desktop coordinates
};

QRect CamDesktopRect(CCameraEditor& e, const char* name) {
  CElement* el = nullptr;
  return e.FindByName(name, &el) == 0 ? e.LocalToQuorlDesktopRect(el->PhLocation()) : QRect{};
}

TEST(EditorsSmoke, TheCameraDialogShowsItsThreeTabs) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  const char* contents[] = {"offset x", "link text parent", "anim check traj hide box"};
  std::vector<CamTabShot> tabs(3);
  QRect offsetField{}, nameText{};
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CDocWindow* w = r.peers->Window();
    C3dBaseCamera* cam = w->Camera(CDocWindow::kMainCamera);
    if (!cam) return;
    cam->SetWorldPosition(C3dVector(1, 2, 3));
    w->Selection().Clear();
    w->Selection().Add(cam, false);
    CUIController& ui = r.appl->Controller();
    ui.DoCommand(MakeFourCC("attr"));
    auto* editor = dynamic_cast<CCameraEditor*>(ui.Canvas(kWordCameraEditor));
    if (!editor || !editor->Visible()) return;
    offsetField = CamDesktopRect(*editor, "offset x");
    nameText = CamDesktopRect(*editor, "object name");
    for (int32_t t = 0; t < 3; ++t) {
      editor->ShowTab(t + 1);
      CamTabShot& shot = tabs[size_t(t)];
      shot.dialog = editor->Location();
      shot.tab = CamDesktopRect(*editor, ("tab " + std::to_string(t + 1)).c_str());
      shot.content = CamDesktopRect(*editor, contents[t]);
      r.Shoot("editors_camera_tab" + std::to_string(t + 1));
    }
    editor->ShowTab(1);
    editor->EndModal();
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 3u);
  std::vector<TabShotRects> rects;
  for (const auto& t : tabs) rects.push_back({t.dialog, t.tab, t.content});
  ExpectTabbedDialogShots(run.shots, rects, dir);
  // The offset field shows the camera's x (10.24) in dark digits on the first tab only.
  EXPECT_GT(CountShotPixels(run.shots[0].second, offsetField, IsDarkText), 20u);
  EXPECT_EQ(CountShotPixels(run.shots[2].second, offsetField, IsDarkText), 0u);
  // The main camera's name stands in the name box.
  EXPECT_GT(CountShotPixels(run.shots[0].second, nameText, IsDarkText), 30u);
}

TEST(EditorsSmoke, TheFamilyDialogOpensAtThePointer) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect dialog{}, chosen{}, other{}, name{};
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CDocWindow* w = r.peers->Window();
    C3dObject* ball = C3dSphere::Create();
    if (w->Model().Elements().Add(ball) != 0) return;
    ball->SetNamingKind(3);
    w->RebuildObjectLists(false);
    w->Selection().Clear();
    w->Selection().Add(ball, false);
    CUIController& ui = r.appl->Controller();
    auto* editor = dynamic_cast<CFamilyEditor*>(ui.Canvas(kWordFamilyEditor));
    if (!editor) return;
    CElementMessage press(CElementMessage::kUsed, "family chiclet", nullptr, "doc window", 0);
    editor->HandleElementMessage(press);
    if (!editor->Visible()) return;
    dialog = editor->Location();
    chosen = editor->LocalToQuorlDesktopRect(editor->Chiclet(3)->PhLocation());
    other = editor->LocalToQuorlDesktopRect(editor->Chiclet(1)->PhLocation());
    CElement* status = nullptr;
    if (editor->FindByName("status text", &status) == 0)
      name = editor->LocalToQuorlDesktopRect(status->PhLocation());
    r.Shoot("editors_family");
    editor->EndModal();
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  const auto& [shotName, shot] = run.shots[0];
  ASSERT_TRUE(WritePng(shot, dir + "/" + shotName + ".png"));
  ASSERT_GT(dialog.Width(), 200);
  ASSERT_GE(dialog.left, 0);
  ASSERT_LE(dialog.right, shot.Width());
  ASSERT_LE(dialog.bottom, shot.Height());
  // The chosen family's chiclet has a red frame, another a black one, each filled with its colour.
  const uint32_t yellow = CFamilyTable::Shared().Color(3), cyan = CFamilyTable::Shared().Color(1);
  EXPECT_GT(CountShotPixels(shot, chosen, [](uint32_t p) { return p == 0xFF0000; }), 50u);
  EXPECT_GT(CountShotPixels(shot, chosen, [yellow](uint32_t p) { return p == yellow; }), 300u);
  EXPECT_EQ(CountShotPixels(shot, other, [](uint32_t p) { return p == 0xFF0000; }), 0u);
  EXPECT_GT(CountShotPixels(shot, other, [cyan](uint32_t p) { return p == cyan; }), 300u);
  // The family's name in dark letters.
  EXPECT_GT(CountShotPixels(shot, name, IsDarkText), 30u);
}

}  // namespace
