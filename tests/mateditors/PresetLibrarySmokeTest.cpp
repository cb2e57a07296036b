// The preset library in the real program's window under a virtual X display, on the user's own
// material category after five presets are added to it and on the shipped texture categories, each saved to
// the screenshots folder and checked by its pixels. ctest's "mateditors_smoke_xvfb" gives it the display and
// the folder; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../editors/EditorsSmokeStart.h"
#include "../quorl/PngWriter.h"
#include "PresetDialogFixture.h"
#include "editors/CAddPresetDialog.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetKind.h"
#include "quorl/CConsole.h"
#include "quorl/CTxElement.h"
#include "materials/C3dBaseMaterial.h"
#include "quorl/sdl/CSdlBackend.h"
#include "support/ShotPixels.h"

namespace {

// The user's own material category, empty until presets are added to it.
constexpr const char* kOwnMaterials = "My Materials.tmat";

void RenderPreview(CPresetLibrary& library) {
  for (int i = 0; i < 400 && library.Preview().Renderer().Pending(); ++i)
    library.Preview().Render(nullptr, library.PreviewRect());
}

// Materials of a few colours added as a user adds them: each shown in the live preview, named in
// the add preset dialog, and stored by its "ok".
void AddMaterials(CPresetLibrary& library, CMainAppl& appl) {
  const float colours[][3] = {
      {0.8f, 0.2f, 0.1f}, {0.2f, 0.6f, 0.2f}, {0.2f, 0.3f, 0.8f}, {0.9f, 0.8f, 0.2f}, {0.6f, 0.6f, 0.6f}};
  auto* dialog = dynamic_cast<CAddPresetDialog*>(appl.Controller().Canvas(kWordAddPreset));
  if (!dialog || dialog->EnsureSetUp() != 0) return;
  int n = 0;
  for (const auto& c : colours) {
    std::unique_ptr<C3dBaseMaterial> m(C3dBaseMaterial::Create());
    for (int k = 0; k < 3; ++k) m->ColorChannel(0).value[k] = c[k];
    m->ValueChannel(0).value = 1.0f;  // fully diffuse
    library.OpenForMaterial("mat comp", m.get(), nullptr);
    RenderPreview(library);
    const std::string name = "Glaze " + std::to_string(++n);
    dialog->SetTexts(name.c_str(), "A smooth coloured glaze, shiny where the light falls on it.");
    CElementMessage ok(CElementMessage::kUsed, "ok", nullptr, CAddPresetDialog::kCanvasName,
                       CElementMessage::kBroadcast);
    library.HandleElementMessage(ok);
  }
}

struct LibraryShot : PresetDialogShot {
  const char* file = nullptr;
  int32_t kind = 0;
};

TEST(MatEditorsSmoke, ThePresetLibraryOnMaterialsAndOnTextures) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  std::vector<LibraryShot> shots(2);
  shots[0].file = "mateditors_library_materials", shots[0].kind = kPresetMaterial;
  shots[1].file = "mateditors_library_textures", shots[1].kind = kPresetTexture;
  EditorsSmokeRun run;
  run.drive = [&shots](EditorsSmokeRun& r) {
    auto* library = dynamic_cast<CPresetLibrary*>(r.appl->Controller().Canvas(kWordPresetLibrary));
    if (library) {
      for (LibraryShot& s : shots) {
        const int32_t opened = s.kind == kPresetTexture
                                   ? library->OpenForTexture("dte", nullptr, nullptr)
                                   : library->OpenForMaterial("mat comp", nullptr, nullptr);
        if (opened != 0) continue;
        if (s.kind == kPresetMaterial) {
          const std::vector<std::string>& names = library->CategoryNames(kPresetMaterial);
          const auto own = std::find(names.begin(), names.end(), kOwnMaterials);
          ASSERT_NE(own, names.end());
          library->SetChosenCategory(kPresetMaterial, int32_t(own - names.begin()));
        }
        library->PlaceAndShow(true);
        library->BringUpModal(false);
        if (s.kind == kPresetMaterial) AddMaterials(*library, *r.appl);
        // The first preset clicked: its preview, name and description show.
        CElement* well = library->Well(0);
        const QRect w = well->PhLocation();
        const QPoint centre{(w.left + w.right) / 2, (w.top + w.bottom) / 2};
        CElementMessage click(CElementMessage::kUsed, library->GridElement(), centre, centre, 0);
        library->ClickGrid(click);
        // The previews render on the heartbeat; here they are finished before the shot.
        for (int i = 0; i < 400 && library->TextureStep() != 0; ++i) library->RenderTexturePreviewSlice();
        RenderPreview(*library);
        library->Root()->Invalidated();  // as the heartbeat does after each slice
        s.at = library->Location();
        s.grid = library->LocalToQuorlDesktopRect(library->GridElement()->PhLocation());
        s.firstWell = library->LocalToQuorlDesktopRect(library->Well(0)->PhLocation());
        s.presets = library->Category()->Count();
        s.preview = library->LocalToQuorlDesktopRect(library->PreviewRect());
        s.name = library->LocalToQuorlDesktopRect(library->NameElement()->PhLocation());
        r.appl->Console().Update();
        r.sdl->ReadScreen(s.shot);
        library->EndModal();
        library->Category()->CloseCategory();
      }
    }
  };
  ASSERT_EQ(RunEditorsSmoke<CMatEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  for (const LibraryShot& s : shots) {
    SCOPED_TRACE(s.file);
    ASSERT_TRUE(s.shot.IsValid());
    ASSERT_TRUE(WritePng(s.shot, dir + "/" + s.file + ".png"));
    ASSERT_GT(s.presets, 0) << "the shipped category has presets";
    ExpectPresetDialogShot(s, 4);
    // Empty wells past the presets are cleared to the dialog's face, the slate shows between the
    // wells.
    if (s.presets < 30) {
      EXPECT_GT(CountShotPixels(s.shot, s.grid, [](uint32_t p) { return p == 0xF4F5F7; }), 1000u);
    }
    EXPECT_GT(CountShotPixels(s.shot, s.grid, [](uint32_t p) { return p == 0x3A4048; }), 1000u);
    // The first material preset is red: its live preview shows a red sphere.
    const size_t previewArea = size_t(s.preview.Width()) * size_t(s.preview.Height());
    if (s.kind == kPresetMaterial) {
      EXPECT_GT(
          CountShotPixels(s.shot, s.preview,
                          [](uint32_t p) { return (p >> 16) > ((p >> 8) & 0xFF) + 80 && (p >> 16) > 150; }),
          previewArea / 8);
    }
  }
}

}  // namespace
