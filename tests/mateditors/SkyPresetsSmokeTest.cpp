// The sky presets dialog in the real program's window under a virtual X display, over the sky &
// fog palette, after three presets with rendered previews are added to the shipped ones and the
// first well is clicked;
// saved to the screenshots folder and checked by its pixels. ctest's "mateditors_smoke_xvfb"
// gives it the display and the folder; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "../editors/EditorsSmokeStart.h"
#include "../quorl/PngWriter.h"
#include "PresetDialogFixture.h"
#include "editors/CAddPresetDialog.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "quorl/CConsole.h"
#include "quorl/CFileSp.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/sdl/CSdlBackend.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CSkyParams.h"
#include "support/ShotPixels.h"

namespace {

void RenderSkyPreview(CSkyPresetsDialog& d) {
  d.Preview().Renderer().Restart(true);
  for (int i = 0; i < 400 && d.Preview().Renderer().Pending(); ++i)
    d.Preview().Render(nullptr, d.PreviewRect());
}

struct SkyShot : PresetDialogShot {
  QRect palette{};
};

TEST(MatEditorsSmoke, TheSkyPresetsOverTheSkyFogPalette) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  SkyShot shot;
  EditorsSmokeRun run;
  run.drive = [&shot](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    auto* d = dynamic_cast<CSkyPresetsDialog*>(ui.Canvas(kWordSkyPresets));
    auto* add = dynamic_cast<CAddPresetDialog*>(ui.Canvas(kWordAddPreset));
    CPaletteCanvas* palette = ui.Canvas(kWordSkyFogPalette);
    if (d && add && palette && d->EnsureSetUp() == 0 && add->EnsureSetUp() == 0 &&
        d->PrepareFromDocument() == 0) {
      palette->Show();
      palette->ToFront();
      d->BringUpModal(false);
      d->PlaceAndShow(true);
      // Three skies from the document's with domes and horizons of their own, each previewed and
      // added.
      const char* names[] = {"Blue Hour", "Ember Evening", "Pewter Day"};
      const CRGBColor domes[] = {{0.1f, 0.25f, 0.8f}, {0.35f, 0.15f, 0.45f}, {0.45f, 0.47f, 0.5f}};
      const CRGBColor horizons[] = {{0.7f, 0.85f, 1.0f}, {1.0f, 0.55f, 0.2f}, {0.75f, 0.75f, 0.75f}};
      for (int i = 0; i < 3; ++i) {
        // Custom colours: the sky takes its zenith and horizon from them.
        d->OwnSky()->SetFlags(d->OwnSky()->Flags() | C3dBaseSky::kCustomMode);
        *d->OwnSky()->Params().Color(Sky_eBaseC) = domes[i];
        *d->OwnSky()->Params().Color(Sky_eHorizontC) = horizons[i];
        d->Preview().SetupSkyPreview();
        RenderSkyPreview(*d);
        add->SetTexts(names[i], "A sky of the program's own, kept as a preset to come back to.");
        d->AddPreset();
      }
      const QRect w = d->Grid()->Well(0)->PhLocation();
      const QPoint centre{(w.left + w.right) / 2, (w.top + w.bottom) / 2};
      CElementMessage click(CElementMessage::kUsed, d->Grid()->GridElement(), centre, centre, 0);
      d->ClickGrid(click);
      RenderSkyPreview(*d);
      d->Root()->Invalidated();
      SkyShot& s = shot;
      s.at = d->Location();
      s.palette = palette->Location();
      s.grid = d->LocalToQuorlDesktopRect(d->Grid()->GridElement()->PhLocation());
      s.firstWell = d->LocalToQuorlDesktopRect(d->Grid()->Well(0)->PhLocation());
      s.preview = d->LocalToQuorlDesktopRect(d->PreviewRect());
      s.name = d->LocalToQuorlDesktopRect(d->NameElement()->PhLocation());
      s.presets = d->Category()->Count();
      r.appl->Console().Update();
      r.sdl->ReadScreen(s.shot);
      d->EndModal();
      d->ClosePresetsFile();
    }
  };
  ASSERT_EQ(RunEditorsSmoke<CMatEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  const SkyShot& s = shot;
  ASSERT_TRUE(s.shot.IsValid()) << "the dialog could not be set up";
  ASSERT_TRUE(WritePng(s.shot, dir + "/mateditors_sky_presets.png"));
  // The user's presets file starts as a copy of the shipped skies: the three follow them.
  CResourceEnv shipped(CFileSp(std::string(TARNVALE_DATA_DIR) + "/presets/Sky Presets.sky"),
                       CFile::kPermRead);
  ASSERT_TRUE(shipped.IsValid());
  EXPECT_EQ(s.presets, int32_t(shipped.ResTypeIds("C3dBaseSky").size()) + 3);
  ExpectPresetDialogShot(s, 5);
  // The rendered preview: many colours, not the blank picture.
  const size_t previewArea = size_t(s.preview.Width()) * size_t(s.preview.Height());
  EXPECT_LT(CountShotPixels(s.shot, s.preview, [](uint32_t p) { return p == 0xFFFFFF; }), previewArea / 4);
  // The dialog beside the palettes, not hiding the sky & fog palette.
  EXPECT_GT(s.at.left, s.palette.left) << "the dialog stands beside the control palette";
}

}  // namespace
