// A document as a user keeps it: rendered in the window (the same picture as the renderer makes
// of the saved document on its own), saved under a typed path, and opened again at the next
// start with the same objects and the same picture.
#include <gtest/gtest.h>

#include "docwindow/DocWindowFixture.h"
#include "journeys/JourneySteps.h"
#include "quorl/CFileSp.h"
#include "support/QuorlTempDir.h"
#include "../quorl/PngWriter.h"

namespace {

// Creates objects from the create palette, waiting for each to show in the view.
void CreateObjects(Journey& j, std::initializer_list<const char*> kinds) {
  const QRect view = j.ViewArea();
  for (const char* kind : kinds) {
    const CImage before = j.Screen();
    j.Click("create palette", kind);
    ASSERT_TRUE(j.WaitForChange(before, view)) << kind;
    ASSERT_TRUE(j.WaitUntilStill(view));
  }
}

}  // namespace

TEST(Journey, TheWindowRendersThePictureTheRendererMakesOfTheSavedDocument) {
  const QuorlTempDir kept;  // this run's own: another checkout's suite may run beside it
  CImage shown;
  std::string path;
  QRect view;
  QPoint shadows;
  {
    Journey j("render");
    ASSERT_TRUE(j.StartAndEndSplash());
    view = j.ViewArea();
    shadows = {j.PictureSize("right shadow").x, j.PictureSize("bottom shadow").y};
    ASSERT_GT(shadows.x, 0);
    CreateObjects(j, {"sphere", "cube"});
    // Nothing selected: the picture is all that shows. At its end the render reports.
    ASSERT_TRUE(RenderUnselectedUntilReport(j));
    const QRect ok = j.Element("report render time", "ok");
    j.Shot("1-report");
    const CImage report = j.Screen();
    j.Click(Journey::Centre(ok));
    ASSERT_TRUE(j.WaitForChange(report, ok)) << "the report stayed";
    j.MoveTo({view.right + 150, view.bottom + 60});
    ASSERT_TRUE(j.WaitUntilStill(view));
    j.Shot("2-rendered");
    shown = j.Screen();
    ASSERT_TRUE(SaveAs(j, j.Folder() + "/home", "rendered"));
    path = j.Folder() + "/home/rendered.tn3";
    // The journey's folder goes with it: the document is kept for the renderer below.
    ASSERT_TRUE(std::filesystem::copy_file(path, kept.File("rendered.tn3"),
                                           std::filesystem::copy_options::overwrite_existing));
    EXPECT_EQ(j.Quit(), 0);
  }
  path = kept.File("rendered.tn3");

  // The renderer on its own: the program headless, the document opened and rendered.
  DocProgram program;
  CImage picture;
  program.RunOnHeartbeat([&](CDocWindow& w) {
    CFileSp file;
    file.Set(path);
    ASSERT_EQ(w.OpenDocument(false, &file, false), 0);
    DocProgram::PressRenderButton(w, "clear & render button");
    ASSERT_EQ(w.RenderPass(), 0);
    ASSERT_NE(w.RenderImage(), nullptr);
    picture.CopyIVs(*w.RenderImage());
  });
  ASSERT_EQ(picture.Width(), view.Width());
  ASSERT_EQ(picture.Height(), view.Height());
  CImage window(view.Width(), view.Height());
  window.Blit(shown, view, 0, 0);
  // Both pictures and where they differ (white), for a person to look at.
  const std::string shots = std::string(TARNVALE_DATA_DIR) + "/../tests/screenshots/journeys/";
  CImage differ(picture.Width(), picture.Height());
  for (int32_t y = 0; y < differ.Height(); ++y)
    for (int32_t x = 0; x < differ.Width(); ++x)
      differ.Pixels()[size_t(y) * size_t(differ.Width()) + size_t(x)] =
          ((window.Pixel(x, y) ^ picture.Pixel(x, y)) & 0xFFFFFF) ? 0xFFFFFFFFu : 0xFF000000u;
  WritePng(picture, shots + "render-3-renderer.png");
  WritePng(differ, shots + "render-4-differences.png");
  // The palettes' drop shadows darken the view's top and left edges; the rest shows the picture.
  const QRect open{shadows.x, shadows.y, window.Width(), window.Height()};
  EXPECT_EQ(SameShare(window, picture, open), 1.0) << "the window shows another picture";
}

TEST(Journey, ADocumentSavedUnderATypedPathOpensAgainWithTheSameObjectsAndPicture) {
  Journey j("reopen");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  CreateObjects(j, {"terrain", "sphere", "cone"});
  j.Click({view.left + 30, view.top + 30});
  j.MoveTo({view.right + 150, view.bottom + 60});
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("1-before-save");
  const CImage before = j.Screen();
  const std::string folder = j.Folder() + "/home";
  ASSERT_TRUE(SaveAs(j, folder, "kept"));
  EXPECT_EQ(j.Quit(), 0);

  ASSERT_TRUE(j.StartAndEndSplash({folder + "/kept.tn3"}));
  j.MoveTo({view.right + 150, view.bottom + 60});
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return SameShare(s, before, view) > 0.999; }))
      << "the opened document shows another scene";
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("2-reopened");
  EXPECT_EQ(j.Quit(), 0);
}
