// The object attributes dialog opens over a selected ball in the real program's window under a
// virtual X display, and each of its three tabs is saved to the screenshots folder and checked by
// its pixels. ctest's "editors_smoke_xvfb" gives it the display and the folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "TabbedDialogShots.h"
#include "app/CUIController.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CDocWindow.h"
#include "editors/CObjAttrsEditor.h"
#include "objects/C3dSphere.h"

namespace {

struct AttrTabShot {
  QRect dialog{};
  QRect tab{};      // the current tab, desktop coordinates
  QRect content{};  // an element only this tab shows, desktop coordinates
  QRect parent{};   // the parent's name
  std::string nameShown;
};

QRect AttrDesktopRect(CObjAttrsEditor& e, const char* name) {
  CElement* el = nullptr;
  return e.FindByName(name, &el) == 0 ? e.LocalToQuorlDesktopRect(el->PhLocation()) : QRect{};
}

TEST(EditorsSmoke, TheObjectAttributesDialogShowsItsThreeTabs) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  const char* contents[] = {"offset x", "link orient pos x box", "anim check traj hide box"};
  std::vector<AttrTabShot> tabs(3);
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CDocWindow* w = r.peers->Window();
    C3dObject* ball = C3dSphere::Create();
    if (w->Model().Elements().Add(ball) != 0) return;
    ball->SetName("Granite ball");
    ball->SetWorldPosition(C3dVector(1.5, 2, -0.25));
    // A parent and a target, so the links tab shows its propagation checks and its axes.
    C3dObject* anchor = C3dSphere::Create();
    C3dObject* beacon = C3dSphere::Create();
    if (w->Model().Elements().Add(anchor) != 0 || w->Model().Elements().Add(beacon) != 0) return;
    anchor->SetName("Anchor");
    beacon->SetName("Beacon");
    beacon->SetWorldPosition(C3dVector(-3, 1, 0));
    w->RebuildObjectLists(false);
    if (anchor->AttachChild(ball) != 0 || ball->SetTrackTarget(beacon) != 0) return;
    w->Selection().Clear();
    w->Selection().Add(ball, false);
    CUIController& ui = r.appl->Controller();
    ui.DoCommand(MakeFourCC("attr"));
    auto* editor = dynamic_cast<CObjAttrsEditor*>(ui.Canvas(kWordObjAttrsEditor));
    if (!editor || !editor->Visible()) return;
    for (int32_t t = 0; t < 3; ++t) {
      editor->ShowTab(t + 1);
      AttrTabShot& shot = tabs[size_t(t)];
      shot.dialog = editor->Location();
      shot.tab = AttrDesktopRect(*editor, ("tab " + std::to_string(t + 1)).c_str());
      shot.content = AttrDesktopRect(*editor, contents[t]);
      shot.parent = AttrDesktopRect(*editor, "link text parent");
      if (CEditField* name = editor->Fields().Field(0))
        shot.nameShown = name->GetText() ? name->GetText() : "";
      r.Shoot("editors_objattrs_tab" + std::to_string(t + 1));
    }
    editor->ShowTab(1);
    editor->EndModal();
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 3u);
  EXPECT_EQ(tabs[0].nameShown, "Granite ball");
  // The parent's name on the links tab.
  EXPECT_GT(CountShotPixels(run.shots[1].second, tabs[1].parent, IsDarkText), 30u);
  std::vector<TabShotRects> rects;
  for (const auto& t : tabs) rects.push_back({t.dialog, t.tab, t.content});
  ExpectTabbedDialogShots(run.shots, rects, dir);
  // The offset field of tab 1 shows the ball's x (1.5 x 10.24 = 15.36) in dark digits.
  EXPECT_GT(CountShotPixels(run.shots[0].second, tabs[0].content, IsDarkText), 20u);
  // Tab 3 does not show tab 1's fields.
  EXPECT_EQ(CountShotPixels(run.shots[2].second, tabs[0].content, IsDarkText), 0u);
}

}  // namespace
