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

struct PictSmokeRects {
  QRect dialog{}, currentWell{}, colourPreview{};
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

void DrivePictTextures(EditorsSmokeRun& r, PictSmokeRects& rects) {
  auto* peers = dynamic_cast<CMatEditorProgramPeers*>(r.peers);
  if (!peers) return;
  MakeTwelvePictures();
  peers->PictTexturesShowPictures();
  CPictTexturesEditor* editor = peers->PictTextures();
  if (!editor) return;
  editor->BringUpModal(false);
  editor->PressWell(5);
  rects.dialog = editor->Location();
  rects.currentWell = editor->LocalToQuorlDesktopRect(editor->Well(5)->PhLocation());
  CElement* preview = nullptr;
  if (editor->FindByName("pict preview", &preview) == 0)
    rects.colourPreview = editor->LocalToQuorlDesktopRect(preview->PhLocation());
  r.Shoot("editors_pict_textures");
}

TEST(EditorsSmoke, ThePictureTexturesEditorShowsTwelvePicturesAndTheCurrentOne) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  PictSmokeRects rects;
  EditorsSmokeRun run;
  run.drive = [&rects](EditorsSmokeRun& r) { DrivePictTextures(r, rects); };
  ASSERT_EQ(RunEditorsSmoke<CMatEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  ASSERT_TRUE(shot.IsValid());
  ASSERT_TRUE(WritePng(shot, dir + "/editors_pict_textures.png"));
  const QRect d = rects.dialog;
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
  const QRect w = rects.currentWell;
  EXPECT_GT(CountShotPixels(shot, w, [](uint32_t p) { return p == 0xFF0000; }), size_t(w.Width()) * 3);
  // The colour preview shows the current (sixth) picture's stripes.
  const QRect c = rects.colourPreview;
  constexpr uint32_t sixth = (uint32_t(40 + 17 * 5) << 16) | (uint32_t(200 - 13 * 5) << 8) | 90u;
  EXPECT_GT(CountShotPixels(shot, c, [](uint32_t p) { return p == sixth; }), 500u);
}

}  // namespace
