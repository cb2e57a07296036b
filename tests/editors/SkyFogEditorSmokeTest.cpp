// The sky and fog editor opens in the real program's window under a virtual X display, by the
// sky & fog palette's "edit sky&fog", and is shot on each of its three tabs; the shots are saved
// to the screenshots folder and checked by their pixels. ctest's "editors_smoke_xvfb" gives it the
// display and the folder; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "app/CUIController.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "editors/skyfog/CSkyFogEditor.h"
#include "palettes/CSkyFogPalette.h"
#include "quorl/CImElement.h"
#include "support/ShotPixels.h"

namespace {

TEST(EditorsSmoke, TheSkyFogEditorShowsEachTabInTheWindow) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect at{}, moonAt{};
  std::vector<QRect> previewsAt;
  std::vector<CImage> previews;
  bool previewsDone = false;
  std::vector<QRect> firstFields;
  std::vector<std::string> firstTexts;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    // A half moon: the phase on at 90 degrees, no earthshine.
    if (auto* palette = dynamic_cast<CSkyFogPalette*>(ui.Canvas(kWordSkyFogPalette))) {
      palette->Record().moonPhase = 1;
      palette->Record().moonPhaseAngle = 90;
      palette->Record().moonPhaseES = 0;
    }
    CElementMessage open(CElementMessage::kUsed, "edit sky&fog", nullptr, CSkyFogPalette::kCanvasName,
                         CElementMessage::kBroadcast);
    ui.Function().Broadcast(open);
    auto* editor = dynamic_cast<CSkyFogEditor*>(ui.Canvas(kWordSkyFogEditor));
    if (!editor || !editor->Visible()) return;
    at = editor->Location();
    // The moon picture, lit by its phase.
    CElementMessage press(CElementMessage::kUsed, "moon image check", nullptr, CSkyFogEditor::kCanvasName, 0);
    editor->HandleElementMessage(press);
    if (CElement* moon = editor->FindInTabs("moon phase control"))
      moonAt = editor->LocalToQuorlDesktopRect(moon->PhLocation());
    // A field of each tab that is not focused, so its digits show dark on white.
    const char* first[] = {"position y text", "cloud text height", "atmos text haze"};
    for (int32_t tab = 1; tab <= 3; ++tab) {
      editor->SelectTab(tab);
      if (tab == 2) {
        // The stratus copy randomized, so that its preview shows a pattern.
        CElementMessage randomize(CElementMessage::kUsed, "cloud randomize", nullptr,
                                  CSkyFogEditor::kCanvasName, 0);
        editor->HandleElementMessage(randomize);
        // The heartbeat's rounds, run here until both previews are done.
        for (int32_t round = 0; round < 100 && (editor->CloudPreview(0).step || editor->CloudPreview(1).step);
             ++round)
          editor->RenderCloudPreviews();
        previewsDone = !editor->CloudPreview(0).step && !editor->CloudPreview(1).step;
        for (const char* name : {"cloud preview stratus", "cloud preview cumulus"}) {
          CImElement* preview = editor->Check(name);
          if (!preview || !preview->Image()) continue;
          previewsAt.push_back(editor->LocalToQuorlDesktopRect(preview->PhLocation()));
          previews.push_back(*preview->Image());
        }
      }
      CElement* e = editor->FindInTabs(first[tab - 1]);
      CEditField* field = ElementEditField(e);
      firstFields.push_back(e ? editor->LocalToQuorlDesktopRect(e->PhLocation()) : QRect{});
      firstTexts.push_back(field ? field->GetText() : "?");
      r.Shoot("editors_edit_skyfog_tab" + std::to_string(tab));
    }
    editor->EndModal();
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 3u);
  ASSERT_GT(at.Width(), 500);
  // The clouds tab's previews, finished: the shot shows each rendered picture; the randomized
  // stratus is no flat fill.
  EXPECT_TRUE(previewsDone);
  ASSERT_EQ(previews.size(), 2u);
  for (size_t i = 0; i < previews.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "stratus preview" : "cumulus preview");
    const QRect r = previewsAt[i];
    const CImage& picture = previews[i];
    const CImage& shot = run.shots[1].second;
    size_t same = 0, unlikeCorner = 0;
    for (int32_t y = 0; y < picture.Height() && y < r.Height(); ++y)
      for (int32_t x = 0; x < picture.Width() && x < r.Width(); ++x) {
        same += (shot.Pixel(r.left + x, r.top + y) & 0xFFFFFF) == (picture.Pixel(x, y) & 0xFFFFFF);
        unlikeCorner += (picture.Pixel(x, y) & 0xFFFFFF) != (picture.Pixel(0, 0) & 0xFFFFFF);
      }
    const size_t area = size_t(picture.Width()) * size_t(picture.Height());
    EXPECT_GT(same, area * 9 / 10) << "the shot shows the preview's picture";
    if (i == 0) {
      EXPECT_GT(unlikeCorner, area / 4) << "a rendered pattern, not a flat fill";
    }
  }
  // The moon on tab 1: its light face and its dark side both show.
  const CImage& first = run.shots[0].second;
  const size_t moonArea = size_t(moonAt.Width()) * size_t(moonAt.Height());
  ASSERT_GT(moonArea, 1000u);
  EXPECT_GT(CountShotPixels(first, moonAt, [](uint32_t p) { return ((p >> 8) & 0xFF) > 150; }), moonArea / 8);
  // (A phase of 90 degrees shows a shade under half dark: the control's mask is soft.)
  EXPECT_GT(CountShotPixels(first, moonAt, [](uint32_t p) { return ((p >> 8) & 0xFF) < 80; }), moonArea / 16);
  for (size_t i = 0; i < run.shots.size(); ++i) {
    SCOPED_TRACE(run.shots[i].first);
    const CImage& shot = run.shots[i].second;
    ASSERT_TRUE(WritePng(shot, dir + "/" + run.shots[i].first + ".png"));
    ASSERT_LE(at.right, shot.Width());
    ASSERT_LE(at.bottom, shot.Height());
    const size_t area = size_t(at.Width()) * size_t(at.Height());
    // The light face under its blue band, with dark captions.
    EXPECT_GT(CountShotPixels(shot, at, [](uint32_t p) { return p == 0xF4F5F7; }), area / 4);
    EXPECT_GT(CountShotPixels(shot, at, [](uint32_t p) { return p == 0x4C6A90; }), size_t(at.Width()) * 20);
    EXPECT_GT(CountShotPixels(shot, at, IsDarkText), 500u);
    // The tab's field: white with its number in dark digits.
    const QRect f = firstFields[i];
    EXPECT_GT(CountShotPixels(shot, f, [](uint32_t p) { return p == 0xFFFFFF; }),
              size_t(f.Width() * f.Height()) / 3);
    EXPECT_GT(CountShotPixels(shot, f, IsDarkText), 10u) << firstTexts[i];
  }
}

}  // namespace
