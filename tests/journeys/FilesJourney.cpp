// Files where a user points: the document, a render to disk and a picture texture saved or
// opened by typed paths (absolute, from the home folder, relative to the folder the dialog shows)
// with Return right after the typing; files that cannot be opened say so on screen, naming the
// file and the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "journeys/JourneySteps.h"
#include "files/pictures/CImageFile.h"
#include "quorl/CConsole.h"
#include "quorl/CFileSp.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CFoStyle.h"
#include "quorl/CMessageBox.h"
#include "quorl/DialogColors.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> PlainFilesIn(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) out.insert(e.path().filename().string());
  return out;
}

void MakeObject(Journey& j, const char* kind) {
  const QRect view = j.ViewArea();
  const CImage before = j.Screen();
  j.Click("create palette", kind);
  ASSERT_TRUE(j.WaitForChange(before, view)) << kind;
  ASSERT_TRUE(j.WaitUntilStill(view));
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(Journey, DocumentAndRenderGoWhereTheTypedPathsPoint) {
  Journey j("typed_paths");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string top = j.Folder(), home = top + "/home";  // home is also the working folder
  fs::create_directories(top + "/elsewhere/scenes");
  fs::create_directories(home + "/tilde");
  fs::create_directories(top + "/pictures");
  const std::set<std::string> working = PlainFilesIn(home);
  MakeObject(j, "sphere");

  ASSERT_TRUE(SaveTyped(j, top + "/elsewhere/scenes/valley", top + "/elsewhere/scenes/valley.tn3"))
      << "absolute";
  ASSERT_TRUE(SaveTyped(j, "~/tilde/copy", home + "/tilde/copy.tn3", true)) << "from the home folder";
  // The dialog starts in the document's folder (home/tilde): a relative path starts there.
  ASSERT_TRUE(SaveTyped(j, "../../elsewhere/relative", top + "/elsewhere/relative.tn3", true)) << "relative";

  // Render > Render to Disk…, the export dialog's Render, then the file.
  CImage before = j.Screen();
  ASSERT_TRUE(j.MenuCommand("Render", "Render to Disk"));
  const QRect ok = j.Element("export render", "ok");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, "export render", "ok"); }))
      << "no export dialog";
  j.Shot("1-export");
  before = j.Screen();
  j.Click(Journey::Centre(ok));
  ASSERT_TRUE(ChooseByTypedPath(j, before, top + "/pictures/render.png"));
  EXPECT_TRUE(j.WaitForFile(top + "/pictures/render.png", 60000)) << "the render did not reach its file";
  // At its end the render reports.
  const QRect report = j.Element("report render time", "ok");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000));
  j.Shot("2-rendered");
  before = j.Screen();
  j.Click(Journey::Centre(report));
  ASSERT_TRUE(j.WaitForChange(before, report)) << "the report stayed";

  EXPECT_EQ(PlainFilesIn(home), working) << "nothing lands in the working folder";
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, FilesThatCannotBeOpenedSayWhichAndWhyOnScreen) {
  Journey j("open_failures");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string bad = j.Folder() + "/bad";
  fs::create_directories(bad);
  ASSERT_TRUE(SaveAs(j, bad, "good"));
  const std::string bytes = ReadFileBytes(bad + "/good.tn3");
  ASSERT_GT(bytes.size(), 64u);
  WriteFileBytes(bad + "/garbage.tn3", "This is no scene at all, only a line of text.\n");
  WriteFileBytes(bad + "/cut.tn3", bytes.substr(0, bytes.size() / 2));
  std::string newer = bytes;
  newer[8] = 2, newer[9] = newer[10] = newer[11] = 0;  // the format's version, little-endian
  WriteFileBytes(bad + "/newer.tn3", newer);
  WriteFileBytes(bad + "/unreadable.tn3", bytes);
  fs::permissions(bad + "/unreadable.tn3", fs::perms::none);

  struct Case {
    const char* file;
    const char* reason;
    int32_t code;
  } const cases[] = {
      {"garbage.tn3", "it is not a Tarnvale 3D document", 100},
      {"cut.tn3", "it is damaged (cut short)", -39},
      {"newer.tn3", "it was made by a newer version of Tarnvale 3D", 101},
  };
  const QRect console = j.Console();
  auto openFailure = [&](const std::string& path, const std::string& reason, int32_t code, QRect& where) {
    return MessageBoxPicture(console,
                             "The document \"" + path + "\" could not be opened: " + reason + " (error " +
                                 std::to_string(code) + ").",
                             where);
  };
  for (const Case& c : cases) {
    const std::string path = bad + "/" + c.file;
    QRect where;
    const CImage expected = openFailure(path, c.reason, c.code, where);
    const CImage before = j.Screen();
    j.Key("o", Journey::kCtrl);
    ASSERT_TRUE(ChooseByTypedPath(j, before, path)) << c.file;
    EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ShowsPicture(s, expected, where); })) << c.file;
    j.Shot(std::string("msg-") + c.file);
    const CImage shown = j.Screen();
    j.Key("Return");
    ASSERT_TRUE(j.WaitForChange(shown, where)) << "the message stayed: " << c.file;
  }

  // A name that is not there is said in the file dialog itself, which stays up.
  const CImage before = j.Screen();
  j.Key("o", Journey::kCtrl);
  ASSERT_TRUE(ChooseByTypedPath(j, before, bad + "/missing.tn3"));
  const QRect dialog = FileDialogRect(j);
  const QRect line = QOffset(CFileDialog::MessageRect(), dialog.left, dialog.top);
  const CImage said = FileDialogMessagePicture("There is no file \"missing.tn3\" in \"" + bad + "\".");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ShowsPicture(s, said, line); }))
      << "the dialog does not say the file is missing";
  j.Shot("missing");
  j.Key("Escape");

  // A file the user may not read. Run by the superuser, the program is held to the permission
  // bits where the system lets its overriding capabilities be dropped; elsewhere a mode-000 file
  // opens and this part is left out.
  const std::string unreadable = bad + "/unreadable.tn3";
  WriteFileBytes(unreadable, bytes);
  fs::permissions(unreadable, fs::perms::none);
  if (!j.FilePermissionsBind()) {
    std::printf("[ NOTE ] the program reads past permission bits here: the unreadable file is left out\n");
    EXPECT_EQ(j.Quit(), 0);
    return;
  }
  // The dialog says so and stays up.
  const CImage listed = j.Screen();
  j.Key("o", Journey::kCtrl);
  ASSERT_TRUE(ChooseByTypedPath(j, listed, unreadable));
  const CImage refused = FileDialogMessagePicture("\"unreadable.tn3\" cannot be read: no permission.");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ShowsPicture(s, refused, line); }))
      << "the dialog does not say the file cannot be read";
  j.Shot("unreadable-dialog");
  j.Key("Escape");
  EXPECT_EQ(j.Quit(), 0);
  // Named when the program starts, it is reported in the failure's own words.
  ASSERT_TRUE(j.Start({unreadable}));
  ASSERT_TRUE(j.FilePermissionsBind());
  QRect where;
  const CImage expected =
      openFailure(unreadable, "you have no permission to use the file or its folder", -5000, where);
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ShowsPicture(s, expected, where); }))
      << "no message that the file may not be read";
  j.Shot("msg-unreadable.tn3");
  j.Key("Return");
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, APictureTextureLoadsFromATypedPath) {
  Journey j("picture_typed");
  ASSERT_TRUE(j.StartAndEndSplash());
  // A red picture in a folder of its own, reached by a "~/" path, through the create palette's
  // picture button and the picture textures editor's Load.
  EXPECT_TRUE(LoadRedPictureByTypedPath(j));
  j.Shot("1-loaded");
}

TEST(Journey, AMovieGoesToATypedPathAndTheWholeAnimationWaitsForALength) {
  Journey j("movie_typed");
  ASSERT_TRUE(j.StartAndEndSplash());
  fs::create_directories(j.Folder() + "/home/movies");
  MakeObject(j, "cube");

  // Render > Make Movie….
  ASSERT_TRUE(j.MenuCommand("Render", "Make Movie"));
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, "make movie", "ok"); }))
      << "no movie dialog";
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("make movie")));
  j.Shot("1-dialog");
  // A new scene's animation has no length: the status line says why the whole animation is grey.
  const uint32_t face = j.CanvasBackground("make movie");
  const QRect status = j.Element("make movie", "movie status");
  EXPECT_GT(ShareOf(j.Screen(), status, [&](uint32_t p) { return !NearColour(p, face, 24); }), 0.02)
      << "no reason on the status line";

  j.Click("make movie", "button working box");
  CImage before = j.Screen();
  j.Click("make movie", "set loc");
  ASSERT_TRUE(ChooseByTypedPath(j, before, "~/movies/film"));
  const QRect folder = j.Element("make movie", "dest loc");
  ASSERT_TRUE(j.WaitFor(
      [&](const CImage& s) { return !(ShareOf(s, folder, [&](uint32_t p) { return p == face; }) > 0.99); }));
  j.Shot("2-chosen");
  j.Click("make movie", "ok");
  EXPECT_TRUE(j.WaitForFile(j.Folder() + "/home/movies/film.mp4", 120000))
      << "no movie where the path points";
  j.Shot("3-made");
}
