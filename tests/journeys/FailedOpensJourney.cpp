// Files that cannot be read, opened the ways a user opens them (File > Open with a typed path,
// Merge, Import Objects, Open Picture), each error box closed another way (Return, Esc, a click on
// its button): after each the create buttons still answer, and at the end Render and Clear.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "journeys/DialogSteps.h"
#include "quorl/CConsoleMenuBar.h"
#include "quorl/CFileDialog.h"
#include "quorl/CMenuWindow.h"
#include "quorl/CMessageBox.h"
#include "quorl/DialogColors.h"

namespace {

// The File menu's rows as the menu bar lays them out: items, and separators between groups.
enum FileRow : int32_t { kOpenRow = 1, kMergeRow = 2, kImportRow = 7, kPictureRow = 8 };
constexpr bool kFileMenuSeparators[] = {false, false, false, false, true,  false, false,
                                        false, false, true,  false, false, false, true};

// The middle of a row of the File menu, which opens under its title at the bar's left end.
QPoint FileMenuRow(int32_t row) {
  int32_t top = 2;
  for (int32_t i = 0; i < row; ++i)
    top += kFileMenuSeparators[i] ? CMenuWindow::kSeparatorHeight : CMenuWindow::kItemHeight;
  return {6 + 40, CConsoleMenuBar::kHeight + top + CMenuWindow::kItemHeight / 2};
}

QRect Centred(const Journey& j, int32_t width, int32_t height) {
  const QRect console = j.Console();
  const int32_t left = (console.Width() - width) / 2, top = (console.Height() - height) / 2;
  return {left, top, left + width, top + height};
}

// A framework window is up where its face covers most of a place it leaves plain: the error
// box's middle, the file dialog's bottom strip left of its buttons (the rest is its list).
bool FaceShown(const CImage& s, const QRect& r) {
  return ShareOf(s, r, [](uint32_t p) { return p == (kDialogFace & 0xFFFFFF); }) > 0.5;
}
QRect DialogStrip(const QRect& dialog) {
  return {dialog.left + 4, dialog.bottom - 30, dialog.left + CFileDialog::CancelRect().left - 4,
          dialog.bottom - 4};
}

// The error box's middle band: the box grows with its message's lines about the console's middle.
QRect ErrorBox(const Journey& j) { return Centred(j, CMessageBox::kWidth, 60); }
// The error box's OK button: the box's frame runs down its left edge to the box's bottom.
QPoint ErrorBoxOk(const CImage& s, const QRect& box) {
  int32_t bottom = box.bottom;
  while (bottom < s.Height() && (s.Pixel(box.left, bottom) & 0xFFFFFF) == (kDialogEdge & 0xFFFFFF)) ++bottom;
  return {box.right - 52, bottom - 24};
}
// The error box: its face inside its own frame (the save prompt, a little larger, shows its face
// where the box has its frame).
bool BoxShown(const CImage& s, const QRect& box) {
  const QRect frame{box.left, box.top + 4, box.left + 1, box.bottom - 4};
  return FaceShown(s, box) &&
         ShareOf(s, frame, [](uint32_t p) { return p == (kDialogEdge & 0xFFFFFF); }) > 0.9;
}

enum class Route { kOpen, kMerge, kImport, kPicture };
enum class Close { kReturn, kEscape, kClick, kCancelDialog };

struct FailedOpen {
  const char* what;
  Route route;
  const char* file;  // in the journey's home folder
  Close close;
};

// Brings up the route's file dialog: Ctrl+O, or the File menu of the bar that shows at the top.
bool OpenDialog(Journey& j, Route route, const QRect& dialog) {
  if (route == Route::kOpen) {
    j.Key("o", Journey::kCtrl);
  } else {
    const QRect bar{0, 0, j.Console().Width(), CConsoleMenuBar::kHeight};
    const CImage hidden = j.Screen();
    j.MoveTo({20, 8});
    if (!j.WaitForChange(hidden, bar) || !j.WaitUntilStill(bar)) return false;
    const CImage closed = j.Screen();
    j.Click({20, 8});
    const QPoint item = FileMenuRow(route == Route::kMerge    ? kMergeRow
                                    : route == Route::kImport ? kImportRow
                                                              : kPictureRow);
    if (!j.WaitForChange(closed, {0, bar.bottom, 200, item.y + 20}) || !j.WaitUntilStill()) return false;
    j.Shot("menu");
    j.Click(item);
  }
  // A changed document is offered for saving first; the user lets the changes go. A route that
  // cannot start (Import Objects without an import plug-in) says so in an error box at once.
  const QRect prompt = j.Canvas("save changes");
  const QRect box = ErrorBox(j);
  auto up = [&](const CImage& s) { return FaceShown(s, DialogStrip(dialog)) || BoxShown(s, box); };
  if (!j.WaitFor([&](const CImage& s) { return up(s) || FaceShown(s, prompt); })) return false;
  if (!up(j.Screen()) && FaceShown(j.Screen(), prompt)) {
    if (!j.WaitUntilStill(prompt)) return false;
    j.Click("save changes", "dont save");
  }
  return j.WaitFor(up) && j.WaitUntilStill(dialog);
}

// Types the file's whole path and presses Return, as a user of the dialog does.
void ChooseTyped(Journey& j, const QRect&, const std::string& folder, const std::string& name) {
  j.Type(folder + "/" + name);
  j.Key("Return");
}

}  // namespace

TEST(Journey, CreateRenderAndClearStillAnswerAfterFilesFailToOpen) {
  Journey j("failed_opens");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string home = j.Folder() + "/home";
  {
    std::ofstream garbage(home + "/garbage.tn3", std::ios::binary);
    for (int i = 0; i < 4096; ++i) garbage.put(char((i * 37 + 11) & 0xFF));
  }
  std::filesystem::copy_file(home + "/garbage.tn3", home + "/garbage.tif");
  {
    // A real document cut in the middle.
    const std::string whole = std::string(TARNVALE_FIXTURE_DIR) + "/fuzz/scene_document/scene.tn3";
    const auto size = std::filesystem::file_size(whole);
    std::ifstream in(whole, std::ios::binary);
    std::string bytes(size / 2, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    std::ofstream(home + "/truncated.tn3", std::ios::binary) << bytes;
  }
  const FailedOpen routes[] = {
      {"open garbage, Return", Route::kOpen, "garbage.tn3", Close::kReturn},
      {"open a cut document, Esc", Route::kOpen, "truncated.tn3", Close::kEscape},
      {"open a missing file, Cancel", Route::kOpen, "missing.tn3", Close::kCancelDialog},
      {"merge garbage, Return", Route::kMerge, "garbage.tn3", Close::kReturn},
      {"import garbage, Esc", Route::kImport, "garbage.tn3", Close::kEscape},
      {"open a garbage picture, click", Route::kPicture, "garbage.tif", Close::kClick},
  };
  const char* const kinds[] = {"cube", "sphere", "cone", "torus"};
  const QRect view = j.ViewArea();
  const QRect dialog = Centred(j, CFileDialog::kWidth, CFileDialog::kHeight);
  const QRect box = ErrorBox(j);
  int32_t step = 0;
  for (const FailedOpen& r : routes) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(OpenDialog(j, r.route, dialog)) << "neither a file dialog nor an error box";
    if (FaceShown(j.Screen(), DialogStrip(dialog))) ChooseTyped(j, dialog, home, r.file);
    if (r.close == Close::kCancelDialog) {
      // The dialog keeps a name that names no file; Cancel leaves it.
      ASSERT_TRUE(j.WaitUntilStill(dialog));
      j.Click(Journey::Centre(QOffset(CFileDialog::CancelRect(), dialog.left, dialog.top)));
    } else {
      ASSERT_TRUE(j.WaitFor([&](const CImage& s) {
        return BoxShown(s, box) && !FaceShown(s, DialogStrip(dialog));
      })) << "no error box";
      ASSERT_TRUE(j.WaitUntilStill(box));
      j.Shot(std::to_string(++step) + "-error");
      if (r.close == Close::kReturn) j.Key("Return");
      if (r.close == Close::kEscape) j.Key("Escape");
      if (r.close == Close::kClick) j.Click(ErrorBoxOk(j.Screen(), box));
    }
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) {
      return !BoxShown(s, box) && !FaceShown(s, DialogStrip(dialog));
    })) << "the box stayed";
    // A create button still makes its object.
    j.MoveTo({view.right + 150, view.bottom + 60});
    ASSERT_TRUE(j.WaitUntilStill(view));
    const CImage before = j.Screen();
    const char* kind = kinds[size_t(step) % std::size(kinds)];
    j.Click("create palette", kind);
    ASSERT_TRUE(j.WaitForChange(before, view)) << kind << " made nothing";
    ASSERT_TRUE(j.WaitUntilStill(view));
  }
  j.Shot(std::to_string(++step) + "-created");

  // Render and Clear both render: the report of the render's time comes up.
  for (const char* button : {"render all button", "clear & render button"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(j.WaitUntilStill(view));
    const CImage shown = j.Screen();
    j.Click("control palette", button);
    ASSERT_TRUE(j.WaitForChange(shown, view)) << "the render did not start";
    const QRect ok = j.Element("report render time", "ok");
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000))
        << "the render did not end";
    ASSERT_TRUE(j.WaitUntilStill(ok));
    j.Shot(std::to_string(++step) + "-rendered");
    const CImage report = j.Screen();
    j.Click(Journey::Centre(ok));
    ASSERT_TRUE(j.WaitForChange(report, ok)) << "the report stayed";
  }
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// Brings up the Open (Ctrl+O) or Merge (File menu) dialog; false, with a failure, when the program
// asked to save the scene first.
bool FileDialogWithoutPrompt(Journey& j, bool merge, const QRect& dialog) {
  if (merge)
    j.MenuCommand("File", "Merge");
  else
    j.Key("o", Journey::kCtrl);
  const QRect prompt = j.Canvas("save changes");
  auto up = [&](const CImage& s) { return FaceShown(s, DialogStrip(dialog)); };
  if (!j.WaitFor([&](const CImage& s) { return up(s) || FaceShown(s, prompt); }) ||
      !j.WaitUntilStill(dialog)) {
    ADD_FAILURE() << "neither a file dialog nor the save prompt";
    return false;
  }
  if (!up(j.Screen())) {
    j.Shot("asked-to-save");
    ADD_FAILURE() << "asked to save a scene the user did not change";
    return false;
  }
  return true;
}

std::string SceneFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Journey, AFileRefusedByOpenOrMergeLeavesTheOpenedSceneAsItWasAndSaved) {
  Journey j("refused_keeps_scene");
  ASSERT_TRUE(StartWith(j, "sphere"));
  const std::string home = j.Folder() + "/home";
  ASSERT_TRUE(SaveAs(j, home, "scene"));
  const std::string saved = SceneFileBytes(home + "/scene.tn3");
  ASSERT_GT(saved.size(), 64u);
  {
    std::ofstream garbage(home + "/garbage.tn3", std::ios::binary);
    for (int i = 0; i < 4096; ++i) garbage.put(char((i * 37 + 11) & 0xFF));
  }
  std::ofstream(home + "/cut.tn3", std::ios::binary) << saved.substr(0, saved.size() / 2);
  std::filesystem::copy_file(std::string(TARNVALE_FIXTURE_DIR) + "/pictures/jpeg-rgb8.tif",
                             home + "/picture.tn3");

  // The saved scene opened as a user opens it.
  const QRect view = j.ViewArea();
  const QRect dialog = Centred(j, CFileDialog::kWidth, CFileDialog::kHeight);
  const QRect box = ErrorBox(j);
  ASSERT_TRUE(FileDialogWithoutPrompt(j, false, dialog));
  ChooseTyped(j, dialog, home, "scene.tn3");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return !FaceShown(s, DialogStrip(dialog)); }));
  const CImage opened = SettledView(j);
  j.Shot("1-opened");
  // The opened scene as it saves, to compare with the scene saved after the refusals.
  ASSERT_TRUE(SaveTyped(j, home + "/before", home + "/before.tn3", true));
  const std::string before = SceneFileBytes(home + "/before.tn3");

  // Each refused file: the next Open or Merge asks nothing, and the view shows the scene as it was.
  const char* const files[] = {"garbage.tn3", "cut.tn3", "picture.tn3"};
  int32_t step = 1;
  for (const bool merge : {false, true})
    for (const char* file : files) {
      SCOPED_TRACE(std::string(merge ? "merge " : "open ") + file);
      ASSERT_TRUE(FileDialogWithoutPrompt(j, merge, dialog));
      ChooseTyped(j, dialog, home, file);
      ASSERT_TRUE(j.WaitFor([&](const CImage& s) {
        return BoxShown(s, box) && !FaceShown(s, DialogStrip(dialog));
      })) << "not refused";
      ASSERT_TRUE(j.WaitUntilStill(box));
      j.Shot(std::to_string(++step) + "-refused");
      j.Key("Return");
      ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return !BoxShown(s, box); })) << "the box stayed";
      const CImage now = SettledView(j);
      if (!SamePicture(CutOf(now, view), CutOf(opened, view))) {
        j.Keep(std::to_string(step) + "-view", now, view);
        ADD_FAILURE() << "the view changed";
      }
    }

  // New asks nothing either: Document Setup comes up at once, and Esc keeps the scene.
  const QRect prompt = j.Canvas("save changes");
  SettledView(j);
  j.Key("n", Journey::kCtrl);
  ASSERT_TRUE(
      j.WaitFor([&](const CImage& s) { return DialogShown(j, s, "doc setup") || FaceShown(s, prompt); }));
  ASSERT_TRUE(j.WaitUntilStill());
  j.Shot(std::to_string(++step) + "-new");
  ASSERT_TRUE(DialogShown(j, j.Screen(), "doc setup")) << "asked to save a scene the user did not change";
  const CImage setup = j.Screen();
  j.Key("Escape");
  ASSERT_TRUE(WaitForDialogGone(j, "doc setup", setup));

  // Saved again, the scene is what it was before the refusals.
  ASSERT_TRUE(SaveTyped(j, home + "/again", home + "/again.tn3", true));
  EXPECT_TRUE(SceneFileBytes(home + "/again.tn3") == before) << "the scene saved after the refusals differs";
  EXPECT_EQ(j.Quit(), 0);
}
