// The material editor in the real program's window under a virtual X display, on a selected cube
// whose material has a texture on its diffuse colour, with the texture transform panel open; the
// shot is saved to the screenshots folder and checked by its pixels. ctest's
// "mateditors_smoke_xvfb" gives it the display and the folder; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "../editors/EditorsSmokeStart.h"
#include "../quorl/PngWriter.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/material/CMaterialEditor.h"
#include "objects/C3dCube.h"
#include "quorl/CConsole.h"
#include "quorl/sdl/CSdlBackend.h"
#include "materials/C3dBaseMaterial.h"
#include "support/ShotPixels.h"

namespace {

struct EditorShot {
  CImage shot;
  QRect at{};
  QRect preview{};
  QRect panel{};
  QRect tray{};
  bool panelShown = false;
  bool trayShown = false;
};

TEST(MatEditorsSmoke, TheMaterialEditorOnATexturedMaterialWithTheTransformPanel) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  EditorShot shot;
  EditorsSmokeRun run;
  run.drive = [&shot](EditorsSmokeRun& r) {
    CDocWindow* window = r.peers->Window();
    C3dObject* cube = C3dCube::Create();
    window->Model().Elements().Add(cube);
    window->AssignDefaultName(cube);
    C3dBaseMaterial* own = C3dBaseMaterial::Create();
    own->ColorChannel(0).value[0] = 0.8f;
    own->ColorChannel(0).value[1] = 0.4f;
    own->ColorChannel(0).value[2] = 0.1f;
    cube->SetMaterial(own);
    window->RebuildObjectLists(true);
    window->Selection().Add(cube, false);
    r.appl->Controller().DoCommand(MakeFourCC("emat"));
    auto* editor = dynamic_cast<CMaterialEditor*>(r.appl->Controller().Canvas(kWordMaterialEditor));
    if (editor && editor->Visible()) {
      // The diffuse colour from tray A: a texture in the tray, the tray shown.
      editor->ShowColorRowDriver(0, 0x10000000u, false);
      editor->SetChannelDriver(0, 0x10000000u);
      editor->RefreshFromMaterial();
      editor->ShowTransformPanel(0, true);
      // Opened as a tray's edit button opens it: its corner where the button was pressed.
      CElement* panel = editor->TransformPanel();
      const QRect size = panel->Location();
      panel->SetLocation({330, 300, 330 + size.Width(), 300 + size.Height()}, false);
      panel->Show(true);
      // The tray's thumbnails as the heartbeat finishes them.
      for (int i = 0; i < 2000 && editor->RenderTrayThumbnails() != kResultHandled; ++i) {}
      for (int i = 0; i < 2000 && editor->Preview().Renderer().Pending(); ++i)
        editor->Preview().Render(nullptr, editor->PreviewRect());
      if (auto* image = dynamic_cast<CImElement*>(editor->PreviewElement());
          image && editor->Preview().Picture())
        image->SetImage(*editor->Preview().Picture(), true);
      editor->Root()->Invalidated();
      shot.at = editor->Location();
      shot.preview = editor->LocalToQuorlDesktopRect(editor->PreviewRect());
      shot.panel = editor->LocalToQuorlDesktopRect(panel->PhLocation());
      shot.tray = editor->LocalToQuorlDesktopRect(editor->Tray(0)->PhLocation());
      shot.panelShown = panel->Visible();
      shot.trayShown = editor->Tray(0)->Visible();
      r.appl->Console().Update();
      r.sdl->ReadScreen(shot.shot);
      editor->EndModal();
    }
  };
  ASSERT_EQ(RunEditorsSmoke<CMatEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_TRUE(shot.shot.IsValid());
  ASSERT_TRUE(WritePng(shot.shot, dir + "/mateditors_material_editor.png"));
  EXPECT_TRUE(shot.panelShown);
  EXPECT_TRUE(shot.trayShown);
  ASSERT_GE(shot.at.left, 0);
  ASSERT_LE(shot.at.right, shot.shot.Width());
  ASSERT_LE(shot.at.bottom, shot.shot.Height());
  // The editor's edge stands out from the palettes of the same grey that it lies over: its
  // left and right columns are the dark frame from top to bottom.
  for (int32_t x : {shot.at.left, shot.at.right - 1}) {
    const QRect column{x, shot.at.top, x + 1, shot.at.bottom};
    EXPECT_GE(CountShotPixels(shot.shot, column, [](uint32_t p) { return p == 0x26303C; }),
              size_t(shot.at.Height()) * 9 / 10)
        << "column " << x;
  }
  // The editor's face, the panel's lighter face and the tray's face.
  EXPECT_GT(CountShotPixels(shot.shot, shot.at, [](uint32_t p) { return p == 0xC9CFD6; }), 20000u);
  EXPECT_GT(CountShotPixels(shot.shot, shot.panel, [](uint32_t p) { return p == 0xDCE0E6; }), 10000u);
  EXPECT_GT(CountShotPixels(shot.shot, shot.tray, [](uint32_t p) { return p == 0xD5DAE0; }), 2000u);
  EXPECT_GT(CountShotPixels(shot.shot, shot.panel, IsDarkText), 100u) << "the panel's captions and numbers";
  // The preview rendered: not the empty picture's dark slate.
  const size_t previewArea = size_t(shot.preview.Width()) * size_t(shot.preview.Height());
  EXPECT_LT(CountShotPixels(shot.shot, shot.preview, [](uint32_t p) { return p == 0x1E2328; }),
            previewArea / 2);
}

}  // namespace
