// The export render dialog, the make movie dialog over the shipped movie writer and the replace
// movie prompt open in the real program's window under a virtual X display, each saved to the
// screenshots folder and checked by its pixels. ctest's "editors_smoke_xvfb" gives it the display
// and the folder; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "app/CUIController.h"
#include "editors/CExportRenderDialog.h"
#include "editors/CMakeMovieDialog.h"

namespace {

struct OutputShot {
  const char* file;
  QRect at{};
};

// The shipped writer in a private folder the plug-in host trusts.
std::string ShippedMovieWriterFolder(const DocTempFolder& folder) {
  const std::string dir = folder.Path() + "/plugins";
  std::filesystem::create_directory(dir);
  chmod(dir.c_str(), 0755);
  std::filesystem::copy_file(std::string(TARNVALE_SHIPPED_PLUGINS) + "/moviewriter.tnm",
                             dir + "/moviewriter.tnm");
  chmod((dir + "/moviewriter.tnm").c_str(), 0755);
  return dir;
}

TEST(EditorsSmoke, TheExportAndMovieDialogsOpenInTheWindow) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  DocTempFolder folder;
  const std::string plugins = ShippedMovieWriterFolder(folder);
  std::vector<OutputShot> shots = {
      {"editors_export_render"}, {"editors_make_movie"}, {"editors_replace_movie"}};
  std::string format, exportedSize;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    CDocWindow* window = r.peers->Window();
    window->SetPluginFolders({plugins});
    window->SetDocumentSize({640, 480}, {640, 480});
    ui.DoCommand(MakeFourCC("drnd"));
    if (auto* exporter = dynamic_cast<CExportRenderDialog*>(ui.Canvas(kWordExportRender))) {
      shots[0].at = exporter->Location();
      exportedSize = std::to_string(exporter->Width()) + "x" + std::to_string(exporter->Height());
      r.Shoot(shots[0].file);
      exporter->EndModal();
    }
    ui.DoCommand(MakeFourCC("mrnd"));
    if (auto* movie = dynamic_cast<CMakeMovieDialog*>(ui.Canvas(kWordMakeMovie))) {
      format = movie->FormatName();
      shots[1].at = movie->Location();
      r.Shoot(shots[1].file);
      movie->EndModal();
    }
    if (CPaletteCanvas* prompt = ui.Canvas(kWordReplaceMovie); prompt && prompt->EnsureSetUp() == 0) {
      prompt->BringUpModal(false);
      shots[2].at = prompt->Location();
      r.Shoot(shots[2].file);
      prompt->EndModal();
    }
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), shots.size());
  EXPECT_EQ(exportedSize, "640x480");
  EXPECT_EQ(format, "MPEG-4 movie");
  for (size_t i = 0; i < shots.size(); ++i) {
    const auto& [name, shot] = run.shots[i];
    SCOPED_TRACE(name);
    ASSERT_TRUE(WritePng(shot, dir + "/" + name + ".png"));
    const QRect r = shots[i].at;
    ASSERT_GT(r.Width(), 300);
    ASSERT_GE(r.left, 0);
    ASSERT_LE(r.right, shot.Width());
    ASSERT_LE(r.bottom, shot.Height());
    const size_t area = size_t(r.Width()) * size_t(r.Height());
    // The light face, the blue band or buttons, dark text; centred in the window.
    EXPECT_GT(CountShotPixels(shot, r, [](uint32_t p) { return p == 0xF4F5F7; }), area / 3);
    EXPECT_GT(CountShotPixels(shot, r, [](uint32_t p) { return p == 0x4C6A90; }), 300u);
    EXPECT_GT(CountShotPixels(shot, r, IsDarkText), 150u);
    EXPECT_NEAR((r.left + r.right) / 2, shot.Width() / 2, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, shot.Height() / 2, 2);
  }
}

}  // namespace
