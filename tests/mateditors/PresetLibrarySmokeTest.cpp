// The preset library in the real program's window under a virtual X display, on the shipped
// material categories and on the shipped texture categories, each saved to the screenshots
// folder and checked by its pixels. ctest's "mateditors_smoke_xvfb" gives it the display and the
// folder; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../docwindow/DocWindowFixture.h"
#include "../quorl/PngWriter.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetKind.h"
#include "quorl/CConsole.h"
#include "quorl/sdl/CSdlBackend.h"
#include "support/ShotPixels.h"

namespace {

struct LibraryShot {
  const char* file = nullptr;
  int32_t kind = 0;
  QRect at{};
  QRect grid{};
  QRect firstWell{};
  int32_t presets = 0;
  CImage shot;
};

TEST(MatEditorsSmoke, ThePresetLibraryOnMaterialsAndOnTextures) {
  const char* dir = std::getenv("TARNVALE_SCREENSHOT_DIR");
  if (!dir || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  std::vector<LibraryShot> shots(2);
  shots[0].file = "mateditors_library_materials", shots[0].kind = kPresetMaterial;
  shots[1].file = "mateditors_library_textures", shots[1].kind = kPresetTexture;
  DocTempFolder config, data;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  auto backend = std::make_unique<CSdlBackend>();
  CSdlBackend* sdl = backend.get();
  ASSERT_EQ(sdl->Open(CMainAppl::kTitle, 1024, 768), 0) << sdl->Error();
  CMainAppl appl(std::move(backend), 1024, 768);
  CMatEditorProgramPeers peers(appl.Controller());
  const std::filesystem::path folder(TARNVALE_DATA_DIR);
  appl.SetApplFolder(folder.parent_path().string());
  appl.SetDataFolder(folder.string());
  appl.SetInterfaceWiring([&peers](CUIController&) { peers.Wire(); });
  struct Run {
    CMainAppl* appl;
    CMatEditorProgramPeers* peers;
    CSdlBackend* sdl;
    std::vector<LibraryShot>* shots;
    int32_t beats = 0;
    bool done = false;
  } run{&appl, &peers, sdl, &shots};
  auto beat = [](void* d, CCFEntryParms*) -> int32_t {
    auto* r = static_cast<Run*>(d);
    CDocWindow* window = r->peers->Window();
    if (r->done || !window || !window->Visible() || ++r->beats < 10) return 0;
    r->done = true;
    auto* library = dynamic_cast<CPresetLibrary*>(r->appl->Controller().Canvas(kWordPresetLibrary));
    if (library) {
      for (LibraryShot& s : *r->shots) {
        const int32_t opened = s.kind == kPresetTexture
                                   ? library->OpenForTexture("dte", nullptr, nullptr)
                                   : library->OpenForMaterial("mat comp", nullptr, nullptr);
        if (opened != 0) continue;
        library->PlaceAndShow(true);
        library->BringUpModal(false);
        // The texture preview renders on the heartbeat: a few slices here stand in for it.
        for (int i = 0; i < 40 && library->TextureStep() != 0; ++i) library->RenderTexturePreviewSlice();
        s.at = library->Location();
        s.grid = library->LocalToQuorlDesktopRect(library->GridElement()->PhLocation());
        s.firstWell = library->LocalToQuorlDesktopRect(library->Well(0)->PhLocation());
        s.presets = library->Category()->Count();
        r->appl->Console().Update();
        r->sdl->ReadScreen(s.shot);
        library->EndModal();
        library->Category()->CloseCategory();
      }
    }
    r->appl->Stop();
    return 0;
  };
  ASSERT_TRUE(appl.Loop().SubscribeToHCF(&run, beat));
  ASSERT_EQ(appl.Run(), 0);
  appl.Loop().RemoveFromHCF(&run);
  ASSERT_TRUE(run.done);
  for (const LibraryShot& s : shots) {
    SCOPED_TRACE(s.file);
    ASSERT_TRUE(s.shot.IsValid());
    ASSERT_TRUE(WritePng(s.shot, std::string(dir) + "/" + s.file + ".png"));
    ASSERT_GT(s.presets, 0) << "the shipped category has presets";
    ASSERT_GE(s.at.left, 0);
    ASSERT_LE(s.at.right, s.shot.Width());
    ASSERT_LE(s.at.bottom, s.shot.Height());
    const size_t area = size_t(s.at.Width()) * size_t(s.at.Height());
    // The dialog's light face, its blue band, dark captions and category names.
    EXPECT_GT(CountShotPixels(s.shot, s.at, [](uint32_t p) { return p == 0xF4F5F7; }), area / 4);
    EXPECT_GT(CountShotPixels(s.shot, s.at, [](uint32_t p) { return p == 0x4C6A90; }), 3000u);
    EXPECT_GT(CountShotPixels(s.shot, s.at, IsDarkText), 300u);
    // The first well holds a preview: neither the grid's dark slate nor a white (missing) one.
    const size_t wellArea = size_t(s.firstWell.Width()) * size_t(s.firstWell.Height());
    const size_t slate = CountShotPixels(s.shot, s.firstWell, [](uint32_t p) { return p == 0x3A4048; });
    const size_t white = CountShotPixels(s.shot, s.firstWell, [](uint32_t p) { return p == 0xFFFFFF; });
    EXPECT_LT(slate + white, wellArea / 2);
    // Empty wells past the presets are cleared, the slate shows between the wells.
    if (s.presets < 30) {
      EXPECT_GT(CountShotPixels(s.shot, s.grid, [](uint32_t p) { return p == 0; }), 1000u);
    }
    EXPECT_GT(CountShotPixels(s.shot, s.grid, [](uint32_t p) { return p == 0x3A4048; }), 1000u);
    // A red frame marks nothing: no well is chosen yet.
    EXPECT_EQ(CountShotPixels(s.shot, s.grid, [](uint32_t p) { return p == 0xFF0000; }), 0u);
  }
}

}  // namespace
