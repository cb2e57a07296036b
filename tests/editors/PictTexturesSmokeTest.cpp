// The picture textures editor with twelve pictures, one current, in the real program's window
// under a virtual X display: saved to the screenshots folder and checked by its pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/pictures/CPictTexturesEditor.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"

namespace {

struct PictSmokeRun {
  CMainAppl* appl = nullptr;
  CSdlBackend* sdl = nullptr;
  CMatEditorProgramPeers* peers = nullptr;
  CImage shot;
  QRect dialog{}, currentWell{}, colourPreview{};
  int32_t beats = 0;
  bool done = false;
};

// Twelve pictures: stripes of a colour each, the sixth with a transparent left half.
void MakeTwelvePictures() {
  C3dCImageList* list = C3dCImageList::Shared();
  if (!list) return;
  for (int32_t i = 0; i < 12; ++i) {
    C3dCImage* picture = nullptr;
    if (list->NewImage(picture, 48 + 4 * i, 40) != 0) return;
    const uint32_t colour = 0xFF000000u | (uint32_t(40 + 17 * i) << 16) | (uint32_t(200 - 13 * i) << 8) | 90u;
    for (int32_t y = 0; y < picture->Height(); ++y)
      for (int32_t x = 0; x < picture->Width(); ++x) {
        uint32_t p = (y / 8) % 2 ? colour : 0xFFF0E0C0u;
        if (i == 5 && x < picture->Width() / 2) p &= 0x00FFFFFFu;
        picture->SetPixel(x, y, p);
      }
  }
}

void DrivePictTextures(PictSmokeRun& r) {
  MakeTwelvePictures();
  r.peers->PictTexturesShowPictures();
  CPictTexturesEditor* editor = r.peers->PictTextures();
  if (!editor) return;
  editor->BringUpModal(false);
  editor->PressWell(5);
  r.dialog = editor->Location();
  r.currentWell = editor->LocalToQuorlDesktopRect(editor->Well(5)->PhLocation());
  CElement* preview = nullptr;
  if (editor->FindByName("pict preview", &preview) == 0)
    r.colourPreview = editor->LocalToQuorlDesktopRect(preview->PhLocation());
  r.appl->Console().Update();
  r.sdl->ReadScreen(r.shot);
}

TEST(EditorsSmoke, ThePictureTexturesEditorShowsTwelvePicturesAndTheCurrentOne) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  DocTempFolder config, data;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  PictSmokeRun run;
  auto backend = std::make_unique<CSdlBackend>();
  run.sdl = backend.get();
  ASSERT_EQ(run.sdl->Open(CMainAppl::kTitle, 1024, 768), 0) << run.sdl->Error();
  CMainAppl appl(std::move(backend), 1024, 768);
  CMatEditorProgramPeers peers(appl.Controller());
  run.appl = &appl;
  run.peers = &peers;
  const std::filesystem::path folder(TARNVALE_DATA_DIR);
  appl.SetApplFolder(folder.parent_path().string());
  appl.SetDataFolder(folder.string());
  appl.SetInterfaceWiring([&peers](CUIController&) { peers.Wire(); });
  auto beat = [](void* data, CCFEntryParms*) -> int32_t {
    auto* r = static_cast<PictSmokeRun*>(data);
    CDocWindow* window = r->peers->Window();
    if (r->done || !window || !window->Visible() || ++r->beats < 10) return 0;
    r->done = true;
    DrivePictTextures(*r);
    r->appl->Stop();
    return 0;
  };
  ASSERT_TRUE(appl.Loop().SubscribeToHCF(&run, beat));
  ASSERT_EQ(appl.Run(), 0);
  appl.Loop().RemoveFromHCF(&run);
  ASSERT_TRUE(run.done);
  const CImage& shot = run.shot;
  ASSERT_TRUE(shot.IsValid());
  ASSERT_TRUE(WritePng(shot, dir + "/editors_pict_textures.png"));
  const QRect d = run.dialog;
  ASSERT_GT(d.Width(), 600);
  ASSERT_LE(d.right, shot.Width());
  ASSERT_LE(d.bottom, shot.Height());
  const size_t area = size_t(d.Width()) * size_t(d.Height());
  // The dialog's light face under its blue band, with button captions and headings.
  EXPECT_GT(CountShotPixels(shot, d, [](uint32_t p) { return p == 0xF4F5F7; }), area / 5);
  EXPECT_GT(CountShotPixels(shot, d, [](uint32_t p) { return p == 0x4C6A90; }), size_t(d.Width()) * 3);
  EXPECT_GT(CountShotPixels(shot, d, IsDarkText), 400u);
  // The wells show the stripes' cream in each of the twelve wells.
  EXPECT_GT(CountShotPixels(shot, d, [](uint32_t p) { return p == 0xF0E0C0; }), 12u * 200u);
  // The current well has the red frame.
  const QRect w = run.currentWell;
  EXPECT_GT(CountShotPixels(shot, w, [](uint32_t p) { return p == 0xFF0000; }), size_t(w.Width()) * 3);
  // The colour preview shows the current (sixth) picture's stripes.
  const QRect c = run.colourPreview;
  const uint32_t sixth = (uint32_t(40 + 17 * 5) << 16) | (uint32_t(200 - 13 * 5) << 8) | 90u;
  EXPECT_GT(CountShotPixels(shot, c, [sixth](uint32_t p) { return p == sixth; }), 500u);
}

}  // namespace
