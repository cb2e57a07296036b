// Render to disk where the chosen name is no plain file: a pipe is refused in the save dialog
// with words and the program goes on answering; a symbolic link keeps the picture it names until
// a new picture is whole, and stays a link. A large terrain rendered wide after a refused name
// renders on until stopped. Make Movie's "Options..." for a format that has none. A picture, a
// movie and a scene under names near the longest a file system takes, and names longer refused in
// the file dialog, as is a whole path longer than a writer is given. Ctrl+Q while the picture
// renders asks whether to stop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "journeys/DialogSteps.h"
#include "journeys/JourneySteps.h"
#include "quorl/CFileDialog.h"
#include "quorl/DialogColors.h"
#include "support/QuorlTempDir.h"

namespace {

namespace fs = std::filesystem;

std::string DiskJourneyBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Render > Render to Disk… up to its dialog; false (with a failure) when it did not show.
bool OpenDiskRenderDialog(Journey& j) {
  if (!j.MenuCommand("Render", "Render to Disk")) return false;
  if (!j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, "export render", "ok"); })) {
    ADD_FAILURE() << "no export dialog";
    return false;
  }
  return j.WaitUntilStill(j.Canvas("export render"));
}

// Replaces a size field's value with `text`, leaving the field by Tab, which takes it.
void TypeDiskSize(Journey& j, const std::string& field, const std::string& text) {
  const QRect r = j.Element("export render", field);
  j.Click({r.right - 3, Journey::Centre(r).y});
  j.Key("End");
  for (int i = 0; i < 8; ++i) j.Key("BackSpace");
  j.Type(text);
  j.Key("Tab");
  j.WaitUntilStill(j.Canvas("export render"));
}

// The export dialog's Render, then the typed path: true once the file dialog took it.
bool RenderToTypedPath(Journey& j, const std::string& typed) {
  const CImage before = j.Screen();
  j.Click("export render", "ok");
  return ChooseByTypedPath(j, before, typed);
}

// The save dialog's "exists" message for `name`, answered by saving again.
bool ReplaceWhenAsked(Journey& j, const std::string& name) {
  const QRect dialog = FileDialogRect(j);
  const QRect line = QOffset(CFileDialog::MessageRect(), dialog.left, dialog.top);
  const CImage asked = FileDialogMessagePicture("\"" + name + "\" exists. Save again to replace it.");
  if (!j.WaitFor(line, [&](const CImage& s) { return ShowsPicture(s, asked, line); })) {
    ADD_FAILURE() << "the dialog did not ask to replace " << name;
    return false;
  }
  j.Key("Return");
  return true;
}

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

TEST(Journey, RenderToDiskRefusesAPipeInTheSaveDialogAndGoesOnAnswering) {
  Journey j("disk_pipe");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string pipe = j.Folder() + "/home/pipe.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));

  ASSERT_TRUE(OpenDiskRenderDialog(j));
  ASSERT_TRUE(RenderToTypedPath(j, "~/pipe.png"));
  const QRect dialog = FileDialogRect(j);
  const QRect line = QOffset(CFileDialog::MessageRect(), dialog.left, dialog.top);
  const CImage refused = FileDialogMessagePicture(
      "\"pipe.png\" is not a plain file (a pipe, device or socket); choose another name.");
  EXPECT_TRUE(j.WaitFor(line, [&](const CImage& s) { return ShowsPicture(s, refused, line); }))
      << "the dialog does not refuse the pipe";
  j.Shot("1-refused");
  // Insisting changes nothing: the dialog says it again and stays up.
  j.Key("Return");
  EXPECT_TRUE(j.WaitFor(line, [&](const CImage& s) { return ShowsPicture(s, refused, line); }));
  j.Shot("2-insisted");
  // Escape leaves the dialog, and the program still ends when asked.
  const CImage up = j.Screen();
  j.Key("Escape");
  EXPECT_TRUE(j.WaitForChange(up, dialog)) << "the file dialog stayed";
  EXPECT_EQ(j.Quit(), 0) << "the program no longer answers";
  struct stat st;
  ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
}

TEST(Journey, RenderToDiskThroughALinkKeepsItsPictureUntilTheNewOneIsWhole) {
  Journey j("disk_link");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string pictures = j.Folder() + "/home/pictures";
  fs::create_directories(pictures);
  const std::string good = pictures + "/good.png", link = j.Folder() + "/home/link.png";
  const std::string before = "a good picture made earlier";
  std::ofstream(good, std::ios::binary) << before;
  fs::create_symlink("pictures/good.png", link);
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));

  // A large picture through the link, stopped with Escape once it has begun.
  ASSERT_TRUE(OpenDiskRenderDialog(j));
  TypeDiskSize(j, "size x", "4000");
  TypeDiskSize(j, "size y", "3000");
  j.Shot("1-size");
  ASSERT_TRUE(RenderToTypedPath(j, "~/link.png"));
  ASSERT_TRUE(ReplaceWhenAsked(j, "link.png"));
  // The render has begun once its writer made a file in the pictures' folder or touched the
  // picture; Escape stops it, and its partial file goes.
  const auto entries = [&] {
    return std::distance(fs::directory_iterator(pictures), fs::directory_iterator());
  };
  ASSERT_TRUE(j.WaitFor([&](const CImage&) { return entries() > 1 || DiskJourneyBytes(good) != before; }))
      << "the render did not begin";
  j.Shot("2-rendering");
  j.Key("Escape");
  ASSERT_TRUE(j.WaitFor([&](const CImage&) { return entries() == 1; })) << "the render did not stop";
  ASSERT_TRUE(j.WaitUntilStill());
  j.Shot("3-stopped");
  EXPECT_TRUE(IsLink(link)) << "the link was replaced";
  EXPECT_EQ(DiskJourneyBytes(good), before) << "the stopped render spoilt the picture the link names";
  EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1)
      << "something of the stopped render was left beside the picture";

  // At the document's size the render finishes: the picture the link names is the new one.
  ASSERT_TRUE(OpenDiskRenderDialog(j));
  TypeDiskSize(j, "size x", "64");
  TypeDiskSize(j, "size y", "48");
  ASSERT_TRUE(RenderToTypedPath(j, "~/link.png"));
  ASSERT_TRUE(ReplaceWhenAsked(j, "link.png"));
  EXPECT_TRUE(
      j.WaitFor([&](const CImage&) { return DiskJourneyBytes(good).rfind("\x89PNG", 0) == 0; }, 60000))
      << "the finished render did not reach the picture the link names";
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000));
  j.Shot("4-finished");
  const CImage report = j.Screen();
  j.Click("report render time", "ok");
  ASSERT_TRUE(j.WaitForChange(report, j.Element("report render time", "ok"))) << "the report stayed";
  EXPECT_TRUE(IsLink(link)) << "the link was replaced by the picture";
  EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1);
  EXPECT_EQ(j.Quit(), 0);
}

// A terrain of 1024 x 1024 heights rendered 4000 pixels wide, the save dialog having first refused
// a name in a folder that is not there: every worker reads the heights for as long as the render
// runs. Well into the picture (a good part of it written), Escape stops it; the unfinished
// picture goes and the program goes on.
TEST(Journey, RenderToDiskOfALargeTerrainAfterARefusedNameRendersOn) {
  Journey j("disk_terrain");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "terrain"));
  // Objects > Edit Object…, the resolution popup's last size (1024 x 1024), OK.
  const CImage before = j.Screen();
  ASSERT_TRUE(j.MenuCommand("Objects", "Edit Object"));
  ASSERT_TRUE(WaitForDialog(j, "terrain editor", before)) << "the terrain editor did not open";
  const CImage open = j.Screen();
  ASSERT_TRUE(ChooseFromPopup(j, "terrain editor", "resolution popup", 6));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("terrain editor")));
  j.Shot("1-resolution");
  CloseDialog(j, "terrain editor", Closing::kOk);
  ASSERT_TRUE(WaitForDialogGone(j, "terrain editor", open)) << "the terrain editor stayed";
  ASSERT_TRUE(j.WaitUntilStill(j.ViewArea()));

  // 4000 wide (and 3000 high, the render size's aspect ratio kept).
  ASSERT_TRUE(OpenDiskRenderDialog(j));
  TypeDiskSize(j, "size x", "4000");
  // A name in a folder that is not there: the dialog says so and stays.
  const std::string refused = "~/missing/terrain.png";
  ASSERT_TRUE(RenderToTypedPath(j, refused));
  const QRect dialog = FileDialogRect(j);
  const QRect line = QOffset(CFileDialog::MessageRect(), dialog.left, dialog.top);
  const CImage said = FileDialogMessagePicture("There is no folder \"" + j.Folder() + "/home/missing\".");
  ASSERT_TRUE(j.WaitFor(line, [&](const CImage& s) { return ShowsPicture(s, said, line); }))
      << "the dialog did not refuse the missing folder";
  j.Shot("2-refused");
  for (size_t i = 0; i < refused.size(); ++i) j.Key("BackSpace");
  j.Type("~/terrain.png");
  j.Key("Return");
  // The writer's partial file beside the picture grows row by row.
  const std::string home = j.Folder() + "/home";
  const auto written = [&] {
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home, ec))
      if (entry.path().filename().string().rfind(".terrain.png.", 0) == 0) bytes += entry.file_size(ec);
    return bytes;
  };
  constexpr uintmax_t kWellInto = 256 * 1024;
  ASSERT_TRUE(j.WaitFor([&](const CImage&) { return !j.Running() || written() >= kWellInto; }, 120000))
      << "the render did not get far";
  ASSERT_TRUE(j.Running()) << "the program ended while it rendered";
  j.Shot("3-rendering");
  j.Key("Escape");
  ASSERT_TRUE(j.WaitFor([&](const CImage&) { return !j.Running() || written() == 0; }))
      << "the render did not stop";
  ASSERT_TRUE(j.Running()) << "the program ended as the render stopped";
  ASSERT_TRUE(j.WaitUntilStill());
  j.Shot("4-stopped");
  EXPECT_FALSE(fs::exists(home + "/terrain.png")) << "the stopped render left a picture";
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// The darkest pixel of a button with its caption, as the sum of its channels: a plain caption's
// ink is near black, a greyed one's light grey.
int32_t DarkestInk(const CImage& screen, const QRect& r) {
  int32_t darkest = 3 * 255;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      const uint32_t p = screen.Pixel(x, y);
      darkest = std::min(darkest, int32_t((p >> 16) & 0xFF) + int32_t((p >> 8) & 0xFF) + int32_t(p & 0xFF));
    }
  return darkest;
}

}  // namespace

TEST(Journey, MakeMovieOptionsIsGreyedWithItsReasonWhenTheFormatHasNone) {
  Journey j("movie_options");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "cube"));
  ASSERT_TRUE(OpenMakeMovie(j));
  j.Shot("1-dialog");
  // The shipped writer's one format has no options: its button is drawn unlike "Save As…".
  const QRect options = j.Element("make movie", "set compression"),
              saveAs = j.Element("make movie", "set loc");
  const CImage shown = j.Screen();
  EXPECT_GT(DarkestInk(shown, options), DarkestInk(shown, saveAs) + 200) << "\"Options...\" is not greyed";
  // A press says why on the status line (a new scene's says first that the animation has no
  // length).
  const QRect status = j.Element("make movie", "movie status");
  const CImage before = j.Screen();
  j.Click(Journey::Centre(options));
  EXPECT_TRUE(j.WaitForChange(before, status)) << "the status line does not say why";
  ASSERT_TRUE(j.WaitUntilStill(status));
  EXPECT_LT(SameShare(before, j.Screen(), status), 0.99) << "the status line went back";
  j.Shot("2-pressed");
  j.Click("make movie", "cancel");
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// In a file dialog that just came up: `folder` entered by its typed path, then `name` typed on its
// own and Return.
bool ChooseInFolder(Journey& j, const CImage& before, const std::string& folder, const std::string& name) {
  const QRect dialog = FileDialogRect(j);
  if (!j.WaitForChange(before, dialog) || !j.WaitUntilStill(dialog)) {
    ADD_FAILURE() << "no file dialog";
    return false;
  }
  j.Type(folder);
  // The typed path leaves the name field once the folder is entered: the picture to compare with
  // shows it typed (the dialog may stand in that folder already).
  if (!j.WaitFor(dialog, [&](const CImage& s) { return FileDialogShowsName(j, s, folder); })) {
    ADD_FAILURE() << "the file dialog does not show the typed " << folder;
    return false;
  }
  const CImage typed = j.Screen();
  j.Key("Return");
  if (!j.WaitForChange(typed, dialog) || !j.WaitUntilStill(dialog)) {
    ADD_FAILURE() << "the file dialog did not enter " << folder;
    return false;
  }
  j.Type(name);
  j.Key("Return");
  return true;
}

// A name of `length` characters that begins with `kind`.
std::string LongNameOf(const std::string& kind, size_t length) {
  return kind + "-" + std::string(length - kind.size() - 1, 'v');
}

std::vector<std::string> LongNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

// A picture, a movie and a scene each under a name of 245 bytes in a folder of a short path (the
// whole path within what a writer is given): each is written, with no message of failure and
// nothing left beside it.
TEST(Journey, APictureAMovieAndASceneOfNamesNearTheLongestAreWritten) {
  Journey j("long_names");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QuorlTempDir folder("/tmp", "tv");
  ASSERT_FALSE(folder.Path().empty());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));

  // Render to Disk, 64 x 48, typed as "picture-vvv...v.png".
  const std::string picture = LongNameOf("picture", 241) + ".png";
  ASSERT_TRUE(OpenDiskRenderDialog(j));
  TypeDiskSize(j, "size x", "64");
  TypeDiskSize(j, "size y", "48");
  const CImage before = j.Screen();
  j.Click("export render", "ok");
  ASSERT_TRUE(ChooseInFolder(j, before, folder.Path(), picture));
  j.Shot("1-picture-named");
  // The report comes only when the picture was written; a failure shows its message instead. (The
  // file dialog, up before the picture is there, stands where the report comes.)
  ASSERT_TRUE(j.WaitFor(
      [&](const CImage& s) { return fs::exists(folder.File(picture)) && RenderReportUp(j, s); }, 60000))
      << "the picture was not written";
  j.Shot("2-picture-written");
  const CImage report = j.Screen();
  j.Click("report render time", "ok");
  ASSERT_TRUE(j.WaitForChange(report, j.Element("report render time", "ok"))) << "the report stayed";
  EXPECT_EQ(DiskJourneyBytes(folder.File(picture)).rfind("\x89PNG", 0), 0u) << "no PNG picture";
  EXPECT_EQ(LongNamesIn(folder.Path()), std::vector<std::string>{picture});

  // Make Movie of the working range (one frame), its name typed without its ending.
  const std::string movie = LongNameOf("movie", 241);
  ASSERT_TRUE(OpenMakeMovie(j));
  j.Click("make movie", "button working box");
  const CImage listed = j.Screen();
  j.Click("make movie", "set loc");
  ASSERT_TRUE(ChooseInFolder(j, listed, folder.Path(), movie));
  ASSERT_TRUE(j.WaitForChange(listed, j.Element("make movie", "fname"))) << "the movie dialog shows no file";
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("make movie")));
  j.Shot("3-movie-named");
  j.Click("make movie", "ok");
  EXPECT_TRUE(j.WaitForFile(folder.File(movie + ".mp4"), 120000)) << "the movie was not made";
  ASSERT_TRUE(j.WaitUntilStill());
  j.Shot("4-movie-made");

  // File > Save As..., the scene's name typed without its ending; its rendered picture goes beside
  // it.
  const std::string scene = LongNameOf("scene", 241);
  const CImage saving = j.Screen();
  j.Key("s", Journey::kCtrl | Journey::kShift);
  ASSERT_TRUE(ChooseInFolder(j, saving, folder.Path(), scene));
  EXPECT_TRUE(j.WaitForFile(folder.File(scene + ".tn3"))) << "the scene was not saved";
  ASSERT_TRUE(j.WaitUntilStill());
  j.Shot("5-scene-saved");
  std::vector<std::string> names = LongNamesIn(folder.Path());
  std::sort(names.begin(), names.end());
  // The rendered picture goes beside the scene as the preferences ask by default.
  EXPECT_EQ(names, (std::vector<std::string>{movie + ".mp4", picture, scene + ".bmp", scene + ".tn3"}));
  EXPECT_EQ(j.Quit(), 0);
}

// A name longer than a file system takes, typed for a movie and for a scene (320 characters, or a
// scene's 253 that its ending makes 257), is refused in the file dialog's red line with its
// length: the dialog stays up and nothing is written, not a name cut short.
TEST(Journey, ANameLongerThanAFileSystemTakesIsRefusedInTheFileDialog) {
  Journey j("too_long_names");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QuorlTempDir folder("/tmp", "tv");
  ASSERT_FALSE(folder.Path().empty());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const QRect dialog = FileDialogRect(j);
  const QRect line = QOffset(CFileDialog::MessageRect(), dialog.left, dialog.top);
  // The red line's words for a name of `bytes`, seen; then Escape puts the dialog away.
  const auto refusedAndLeft = [&](size_t bytes, const std::string& ending, const std::string& step) {
    const CImage said = FileDialogMessagePicture(
        "The name is too long: a file name may have at most 255 bytes, and this one has " +
        std::to_string(bytes) + (ending.empty() ? "" : " with its ending \"" + ending + "\"") + ".");
    const bool shown = j.WaitFor(line, [&](const CImage& s) { return ShowsPicture(s, said, line); });
    j.Shot(step);
    EXPECT_TRUE(shown) << "the file dialog does not say that the name of " << bytes << " bytes is too long";
    const CImage up = j.Screen();
    j.Key("Escape");
    return shown && j.WaitForChange(up, dialog);
  };

  // Make Movie's file, its name typed without its ending.
  ASSERT_TRUE(OpenMakeMovie(j));
  const CImage listed = j.Screen();
  j.Click("make movie", "set loc");
  ASSERT_TRUE(ChooseInFolder(j, listed, folder.Path(), LongNameOf("movie", 320)));
  ASSERT_TRUE(refusedAndLeft(320, "", "1-movie-refused"));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("make movie")));
  const CImage movieUp = j.Screen();
  j.Click("make movie", "cancel");
  ASSERT_TRUE(WaitForDialogGone(j, "make movie", movieUp));

  // File > Save As…, the scene's name typed without its ending.
  for (const size_t typed : {size_t(320), size_t(253)}) {
    const CImage saving = j.Screen();
    j.Key("s", Journey::kCtrl | Journey::kShift);
    ASSERT_TRUE(ChooseInFolder(j, saving, folder.Path(), LongNameOf("scene", typed)));
    // Too long as typed, or once its ending is added.
    const bool ending = typed + 4 > 255 && typed <= 255;
    ASSERT_TRUE(refusedAndLeft(ending ? typed + 4 : typed, ending ? ".tn3" : "",
                               "2-scene-refused-" + std::to_string(typed)));
  }
  EXPECT_EQ(LongNamesIn(folder.Path()), std::vector<std::string>{}) << "something was written";
  EXPECT_EQ(j.Quit(), 0);
}

// A name of 250 characters in the home folder makes a path longer than the 259 bytes a writer is
// given: the file dialog refuses it in its red line, with the path's length, and stays up with the
// name as typed, for Render to Disk and for Make Movie alike. The name shortened there is taken:
// the picture and the movie are written under it.
TEST(Journey, APathLongerThanAWriterTakesIsRefusedInTheFileDialog) {
  Journey j("long_path");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string home = j.Folder() + "/home";
  const QRect dialog = FileDialogRect(j);
  const QRect line = QOffset(CFileDialog::MessageRect(), dialog.left, dialog.top);
  // The red line for a path of `bytes`, seen with the dialog still up; then the name shortened by
  // `cut` bytes and ended with `ending` (none: the dialog adds its own), and Return.
  const auto refusedThenShortened = [&](size_t bytes, size_t cut, const std::string& ending,
                                        const std::string& step) {
    const CImage said = FileDialogMessagePicture(
        "The path is too long: the whole path may have at most 259 bytes, and this one has " +
        std::to_string(bytes) + ".");
    const bool shown = j.WaitFor(line, [&](const CImage& s) { return ShowsPicture(s, said, line); });
    j.Shot(step);
    EXPECT_TRUE(shown) << "the file dialog does not say that the path of " << bytes << " bytes is too long";
    if (!shown) return false;
    const CImage refused = j.Screen();
    for (size_t i = 0; i < cut; ++i) j.Key("BackSpace");
    j.Type(ending);
    if (!j.WaitForChange(refused, dialog)) return false;
    j.Key("Return");
    return true;
  };

  // Render to Disk, 64 x 48: a picture "picture-vvv...v.png" of 250 characters.
  const std::string picture = LongNameOf("picture", 246) + ".png";
  const size_t pictureBytes = home.size() + 1 + picture.size();
  ASSERT_GT(pictureBytes, 259u);
  ASSERT_TRUE(OpenDiskRenderDialog(j));
  TypeDiskSize(j, "size x", "64");
  TypeDiskSize(j, "size y", "48");
  const CImage before = j.Screen();
  j.Click("export render", "ok");
  ASSERT_TRUE(ChooseInFolder(j, before, home, picture));
  // Shortened to 255 bytes of path, ".png" typed again.
  const size_t pictureCut = pictureBytes - 255 + 4;
  ASSERT_TRUE(refusedThenShortened(pictureBytes, pictureCut, ".png", "1-picture-refused"));
  const std::string shortPicture = picture.substr(0, picture.size() - pictureCut) + ".png";
  ASSERT_TRUE(j.WaitFor(
      [&](const CImage& s) { return fs::exists(home + "/" + shortPicture) && RenderReportUp(j, s); }, 60000))
      << "the picture was not written under the shortened name";
  j.Shot("2-picture-written");
  const CImage report = j.Screen();
  j.Click("report render time", "ok");
  ASSERT_TRUE(j.WaitForChange(report, j.Element("report render time", "ok"))) << "the report stayed";

  // Make Movie of the working range (one frame), its name typed without its ending: the dialog's
  // ".mp4" counts.
  const std::string movie = LongNameOf("movie", 250);
  const size_t movieBytes = home.size() + 1 + movie.size() + 4;
  ASSERT_TRUE(OpenMakeMovie(j));
  j.Click("make movie", "button working box");
  const CImage listed = j.Screen();
  j.Click("make movie", "set loc");
  ASSERT_TRUE(ChooseInFolder(j, listed, home, movie));
  const size_t movieCut = movieBytes - 255;
  ASSERT_TRUE(refusedThenShortened(movieBytes, movieCut, "", "3-movie-refused"));
  ASSERT_TRUE(j.WaitForChange(listed, j.Element("make movie", "fname"))) << "the movie dialog shows no file";
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("make movie")));
  j.Shot("4-movie-named");
  j.Click("make movie", "ok");
  const std::string shortMovie = movie.substr(0, movie.size() - movieCut) + ".mp4";
  EXPECT_TRUE(j.WaitForFile(home + "/" + shortMovie, 120000))
      << "the movie was not made under the shortened name";
  ASSERT_TRUE(j.WaitUntilStill());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(home))
    if (e.path().filename().string().size() > 200) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{shortMovie, shortPicture}));
  EXPECT_EQ(j.Quit(), 0);
}

// A key while Render to Disk runs stops the render and asks, as in a movie frame: Ctrl+Q asks;
// Resume (Return) goes on with the picture, which keeps growing; Ctrl+Q again and Stop Render
// (Escape) end it with no picture left.
TEST(Journey, CtrlQDuringRenderToDiskStopsTheRenderAndAsks) {
  Journey j("disk_keys");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  // 11000 wide (8250 high): many seconds of rows.
  ASSERT_TRUE(OpenDiskRenderDialog(j));
  TypeDiskSize(j, "size x", "11000");
  ASSERT_TRUE(RenderToTypedPath(j, "~/sphere.png"));
  const std::string home = j.Folder() + "/home";
  const auto written = [&] {
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home, ec))
      if (entry.path().filename().string().rfind(".sphere.png.", 0) == 0) bytes += entry.file_size(ec);
    return bytes;
  };
  // The question: its line of text drawn on its face.
  const QRect line = j.Element("cancel disk render", "cancel render text");
  const CImage question =
      TextOver(FacePicture(line, j.CanvasBackground("cancel disk render")),
               j.TextStyle("cancel disk render", "cancel render text"), "The render to disk was stopped.");
  const auto asked = [&] {
    return j.WaitFor(line, [&](const CImage& s) { return ShowsPicture(s, question, line); }) &&
           j.WaitUntilStill(j.Canvas("cancel disk render"));
  };
  ASSERT_TRUE(j.WaitFor([&](const CImage&) { return written() > 0; }, 60000)) << "the render did not begin";
  j.Key("q", Journey::kCtrl);
  ASSERT_TRUE(asked()) << "Ctrl+Q did not stop the render";
  j.Shot("1-asked");
  const uintmax_t atQuestion = written();
  CImage up = j.Screen();
  j.Key("Return");
  ASSERT_TRUE(j.WaitForChange(up, j.Canvas("cancel disk render"))) << "Resume did not answer";
  ASSERT_TRUE(j.WaitFor([&](const CImage&) { return written() > atQuestion; }, 60000))
      << "the render did not go on";
  j.Key("q", Journey::kCtrl);
  ASSERT_TRUE(asked()) << "Ctrl+Q did not stop the render again";
  j.Key("Escape");
  ASSERT_TRUE(j.WaitFor([&](const CImage&) { return written() == 0; })) << "the render did not stop";
  ASSERT_TRUE(j.WaitUntilStill());
  j.Shot("2-stopped");
  EXPECT_FALSE(fs::exists(home + "/sphere.png")) << "the stopped render left a picture";
  EXPECT_EQ(j.Quit(), 0);
}
