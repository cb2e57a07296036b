// The small prompts of the preset libraries, the movie dialog and the picture textures editor:
// "add preset" (a name for a new preset), "delete preset", "replace movie" and the picture rename
// prompt close by their answer buttons, Return and Escape, and only the answer that acts (its
// first button or Return) changes the library, the file or the picture's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "journeys/DialogSteps.h"
#include "files/pictures/CImageFile.h"
#include "quorl/CFileSp.h"

namespace {

namespace fs = std::filesystem;

std::string PromptFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WritePromptFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Every byte of the user's preset files (the categories a journey's adds wrote).
std::string UserPresetBytes(const Journey& j) {
  std::string saved;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(j.Folder() + "/data/tarnvale3d/presets", ec))
    saved += PromptFileBytes(e.path().string());
  return saved;
}

// How often `piece` occurs in `bytes`.
size_t Occurrences(const std::string& bytes, const std::string& piece) {
  size_t n = 0;
  for (size_t at = bytes.find(piece); at != std::string::npos; at = bytes.find(piece, at + 1)) ++n;
  return n;
}

// The screen once the pointer rests in the console's corner, off every dialog, and `area` settled.
CImage SettledWithPointerAway(Journey& j, const QRect& area) {
  j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
  j.WaitUntilStill(area, 300);
  return j.Screen();
}

// A small prompt opens over a dialog of the same face colour, so a tenth of its place changing
// (its frame, its title bar and its texts) shows it came up or went.
constexpr double kPromptShare = 0.9;

bool PromptUp(Journey& j, const std::string& canvas, const CImage& before) {
  const QRect place = j.Canvas(canvas);
  if (j.WaitFor([&](const CImage& s) { return SameShare(s, before, place) < kPromptShare; }) &&
      j.WaitUntilStill(place, 300))
    return true;
  ADD_FAILURE() << "\"" << canvas << "\" did not come up and settle";
  return false;
}

// The program started, a sphere made and the object library opened over it from the edit
// palette's button; false with a failure where a step did not come.
bool LibraryOverANewSphere(Journey& j, const std::string& library) {
  if (!j.StartAndEndSplash() || !CreateFromPalette(j, "sphere")) {
    ADD_FAILURE() << "no sphere to open the library over";
    return false;
  }
  const CImage before = j.Screen();
  j.Click("create palette", "edit plopup");
  return WaitForDialog(j, library, before);
}

// The library's Add pressed with the pointer away and the library settled; the screen before
// it, for telling what the prompt changes.
bool AddUp(Journey& j, const std::string& library, const std::string& add, CImage& before) {
  before = SettledWithPointerAway(j, j.Canvas(library));
  j.Click(library, "add");
  return WaitForDialog(j, add, before);
}

// Waits until the prompt shown as `up` is gone; false with a failure when it stayed.
bool PromptGone(Journey& j, const std::string& canvas, const CImage& up, Closing how) {
  const QRect place = j.Canvas(canvas);
  if (j.WaitFor([&](const CImage& s) { return SameShare(s, up, place) < kPromptShare; }, 5000)) return true;
  ADD_FAILURE() << "\"" << canvas << "\" stayed after " << ClosingName(how);
  return false;
}

}  // namespace

TEST(Journey, TheAddAndDeletePresetPromptsCloseEveryWayAndOnlyTheirAnswerActs) {
  constexpr const char* kLibrary = "objmatpresets";
  constexpr const char* kAdd = "add preset";
  constexpr const char* kDelete = "delete preset";
  Journey j("preset_prompts");
  ASSERT_TRUE(LibraryOverANewSphere(j, kLibrary));
  CImage before;
  const QRect library = j.Canvas(kLibrary);

  // "add": a typed name and "ok" or Return put the sphere's material into the shown category, which
  // then shows it at the end of its grid; "cancel" and Escape add nothing.
  const char* names[] = {"dropped one", "dropped two", "Sphere Gold", "Sphere Blue"};
  int n = 0;
  for (const Closing how : kDropsThenKeeps) {
    SCOPED_TRACE(std::string(kAdd) + " by " + ClosingName(how));
    ASSERT_TRUE(AddUp(j, kLibrary, kAdd, before));
    TypeInto(j, kAdd, "preset name", names[n++]);
    j.Shot(std::string("add-") + ClosingName(how));
    const CImage up = j.Screen();
    CloseDialog(j, kAdd, how);
    ASSERT_TRUE(PromptGone(j, kAdd, up, how));
    const CImage after = SettledWithPointerAway(j, library);
    j.Shot(std::string("library-after-add-") + ClosingName(how));
    if (Keeps(how))
      EXPECT_LT(SameShare(before, after, library), 0.999) << "the library shows no new preset";
    else
      EXPECT_GT(SameShare(before, after, library), 0.999) << "the library changed without an add";
  }

  // "delete" on a marked preset: the prompt's "delete" and Return take it from the grid, "cancel"
  // and Escape keep it. The grid's wells tell (the marked preset's preview beside them renders on
  // in slices, pausing longer than a stillness wait under a slow program).
  const QRect grid = QUnion(PresetWell(j, kLibrary, 0), PresetWell(j, kLibrary, 29));
  for (const Closing how : kDropsThenKeeps) {
    SCOPED_TRACE(std::string(kDelete) + " by " + ClosingName(how));
    j.Click(Journey::Centre(PresetWell(j, kLibrary, 0)));
    before = SettledWithPointerAway(j, library);
    j.Click(kLibrary, "delete");
    ASSERT_TRUE(PromptUp(j, kDelete, before));
    j.Shot(std::string("delete-") + ClosingName(how));
    const CImage up = j.Screen();
    CloseDialog(j, kDelete, how, "delete", "cancel");
    ASSERT_TRUE(PromptGone(j, kDelete, up, how));
    const CImage after = SettledWithPointerAway(j, library);
    if (Keeps(how))
      EXPECT_LT(SameShare(before, after, grid), 0.999) << "the marked preset stayed";
    else
      EXPECT_GT(SameShare(before, after, grid), 0.999) << "the grid changed without a delete";
  }
  before = j.Screen();
  CloseDialog(j, kLibrary, Closing::kCancel);
  ASSERT_TRUE(WaitForDialogGone(j, kLibrary, before));
  EXPECT_TRUE(PalettesAnswer(j));
  EXPECT_EQ(j.Quit(), 0);
}

// "add preset" comes up again with the name given last, all of it selected: what is typed then
// is the new name, not more of the old one.
TEST(Journey, TheSavePresetNameComesUpSelectedSoTypingReplacesTheLastName) {
  constexpr const char* kLibrary = "objmatpresets";
  constexpr const char* kAdd = "add preset";
  Journey j("preset_name_again");
  ASSERT_TRUE(LibraryOverANewSphere(j, kLibrary));
  CImage before;
  const QRect library = j.Canvas(kLibrary);
  const QRect name = j.Element(kAdd, "preset name");
  // Each name typed straight away, without a click into the field, and taken by OK.
  const char* typed[] = {"Echo", "Fox"};
  for (const char* text : typed) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(AddUp(j, kLibrary, kAdd, before));
    j.Shot(std::string("1-up-for-") + text);
    const CImage up = j.Screen();
    j.Type(text);
    ASSERT_TRUE(j.WaitForChange(up, name)) << "the name field did not take the keys";
    j.WaitUntilStill(name, 150);
    j.Shot(std::string("2-typed-") + text);
    const CImage filled = j.Screen();
    CloseDialog(j, kAdd, Closing::kOk);
    ASSERT_TRUE(PromptGone(j, kAdd, filled, Closing::kOk));
  }
  before = SettledWithPointerAway(j, library);
  CloseDialog(j, kLibrary, Closing::kCancel);
  ASSERT_TRUE(WaitForDialogGone(j, kLibrary, before));
  EXPECT_EQ(j.Quit(), 0);

  // The user's copy of the category holds both presets under the names typed.
  const std::string saved = UserPresetBytes(j);
  EXPECT_NE(saved.find(std::string("Echo\0", 5)), std::string::npos) << "no preset named Echo";
  EXPECT_NE(saved.find(std::string("Fox\0", 4)), std::string::npos) << "no preset named Fox";
  EXPECT_EQ(saved.find("EchoFox"), std::string::npos) << "the second name was typed after the first";
}

// An Add closed by Return while the pointer still rests over the description (the field typed in
// last): the next Add still asks for the name first, so the name typed then names the new preset
// and goes nowhere else.
TEST(Journey, EverySavePresetTakesTheNameFirstWhereverThePointerRestedAtTheLastClose) {
  constexpr const char* kLibrary = "objmatpresets";
  constexpr const char* kAdd = "add preset";
  Journey j("preset_name_first");
  ASSERT_TRUE(LibraryOverANewSphere(j, kLibrary));
  CImage before;
  const QRect library = j.Canvas(kLibrary);
  const QRect name = j.Element(kAdd, "preset name");
  const QRect description = j.Element(kAdd, "preset description");

  // The first: a name, a click into the description, a few words there, Return with the pointer
  // still over them.
  ASSERT_TRUE(AddUp(j, kLibrary, kAdd, before));
  CImage up = j.Screen();
  j.Type("Nomad");
  ASSERT_TRUE(j.WaitForChange(up, name)) << "the first name went nowhere";
  j.WaitUntilStill(name, 150);
  j.Click(Journey::Centre(description));
  j.WaitUntilStill(description, 150);
  const CImage clicked = j.Screen();
  j.Type("dunes at dusk");
  ASSERT_TRUE(j.WaitForChange(clicked, description)) << "the description did not take the keys";
  j.WaitUntilStill(description, 150);
  j.Shot("1-described");
  const CImage described = j.Screen();
  j.Key("Return");
  ASSERT_TRUE(PromptGone(j, kAdd, described, Closing::kEnter));

  // The second: the name typed at once, and OK.
  ASSERT_TRUE(AddUp(j, kLibrary, kAdd, before));
  j.Shot("2-up-again");
  up = j.Screen();
  j.Type("Fox");
  ASSERT_TRUE(j.WaitFor(QUnion(name, description), [&](const CImage& s) {
    return !SamePicture(CutOf(s, name), CutOf(up, name)) ||
           !SamePicture(CutOf(s, description), CutOf(up, description));
  })) << "the keys went to neither field";
  j.WaitUntilStill(QUnion(name, description), 150);
  j.Shot("3-typed");
  const CImage typed = j.Screen();
  EXPECT_FALSE(SamePicture(CutOf(typed, name), CutOf(up, name))) << "the name field did not take the keys";
  EXPECT_TRUE(SamePicture(CutOf(typed, description), CutOf(up, description)))
      << "the keys went into the description";
  CloseDialog(j, kAdd, Closing::kOk);
  ASSERT_TRUE(PromptGone(j, kAdd, typed, Closing::kOk));
  before = SettledWithPointerAway(j, library);
  CloseDialog(j, kLibrary, Closing::kCancel);
  ASSERT_TRUE(WaitForDialogGone(j, kLibrary, before));
  EXPECT_EQ(j.Quit(), 0);

  const std::string saved = UserPresetBytes(j);
  EXPECT_NE(saved.find(std::string("Fox\0", 4)), std::string::npos) << "no preset named Fox";
  EXPECT_EQ(Occurrences(saved, std::string("Nomad\0", 6)), 1u)
      << "the second preset kept the first one's name";
}

TEST(Journey, TheReplaceMovieQuestionClosesEveryWayAndOnlyItsReplaceReplacesTheFile) {
  constexpr const char* kMovie = "make movie";
  constexpr const char* kReplace = "replace movie";
  Journey j("replace_movie");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string movies = j.Folder() + "/home/movies";
  fs::create_directories(movies);
  const std::string old = "an older movie, to be kept unless replaced";
  ASSERT_TRUE(CreateFromPalette(j, "cube"));

  // The movie dialog, its small size chosen and a new file's name typed; the file then appears
  // (as when another movie went there meanwhile), so the dialog's "ok" asks before replacing it.
  auto openMovie = [&](const std::string& typed) {
    ASSERT_TRUE(j.MenuCommand("Render", "Make Movie"));
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, kMovie, "ok"); }))
        << "no movie dialog";
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kMovie)));
    j.Click(kMovie, "button working box");
    const CImage listed = j.Screen();
    j.Click(kMovie, "set loc");
    ASSERT_TRUE(ChooseByTypedPath(j, listed, typed));
    const uint32_t face = j.CanvasBackground(kMovie);
    const QRect folder = j.Element(kMovie, "dest loc");
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) {
      return !(ShareOf(s, folder, [&](uint32_t p) { return p == face; }) > 0.99);
    })) << "the movie dialog shows no file";
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas(kMovie)));
    WritePromptFile(movies + "/" + typed.substr(typed.rfind('/') + 1) + ".mp4", old);
  };
  auto ask = [&](Closing how) {
    const CImage movie = SettledWithPointerAway(j, j.Canvas(kMovie));
    j.Click(kMovie, "ok");
    ASSERT_TRUE(PromptUp(j, kReplace, movie));
    j.Shot(std::string("replace-") + ClosingName(how));
    const CImage up = j.Screen();
    CloseDialog(j, kReplace, how, "rm replace", "rm cancel");
    ASSERT_TRUE(PromptGone(j, kReplace, up, how));
  };

  // "rm cancel" and Escape keep the old file and bring the movie dialog back.
  openMovie("~/movies/first");
  for (const Closing how : {Closing::kCancel, Closing::kEsc}) {
    SCOPED_TRACE(ClosingName(how));
    ask(how);
    EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, kMovie, "ok"); }))
        << "the movie dialog did not come back";
    EXPECT_EQ(PromptFileBytes(movies + "/first.mp4"), old) << "the file changed without a replace";
  }
  // "rm replace" and Return make the movie over the old file.
  const struct {
    Closing how;
    const char* name;
  } replaces[] = {{Closing::kOk, "first"}, {Closing::kEnter, "second"}};
  for (const auto& r : replaces) {
    SCOPED_TRACE(ClosingName(r.how));
    const std::string file = movies + "/" + r.name + ".mp4";
    if (r.how == Closing::kEnter) openMovie(std::string("~/movies/") + r.name);
    ask(r.how);
    EXPECT_TRUE(j.WaitFor(
        [&](const CImage&) {
          const std::string now = PromptFileBytes(file);
          return !now.empty() && now != old;
        },
        120000))
        << "the old file was not replaced";
    ASSERT_TRUE(j.WaitUntilStill(1000));
    j.Shot(std::string("made-") + ClosingName(r.how));
  }
  EXPECT_TRUE(PalettesAnswer(j));
  EXPECT_EQ(j.Quit(), 0);
}

// The rename prompt of the picture textures editor: its "rename pict" button on a loaded picture.
// Opened again, the prompt shows the picture's name: the typed one after "save ok" or Return, the
// one before after "save cancel" or Escape.
TEST(Journey, ThePictureRenamePromptClosesEveryWayAndOnlyItsOkRenames) {
  constexpr const char* kEditor = "picttextures";
  constexpr const char* kRename = "save new texture";
  constexpr const char* kField = "save text edit";
  Journey j("picture_rename");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(LoadRedPictureByTypedPath(j));
  const QRect editor = j.Canvas(kEditor);

  const QRect field = j.Element(kRename, kField);
  auto open = [&](CImage& shown) {
    const CImage was = SettledWithPointerAway(j, editor);
    j.Click(kEditor, "rename pict");
    ASSERT_TRUE(WaitForDialog(j, kRename, was));
    shown = SettledWithPointerAway(j, field);
  };
  const char* names[] = {"not kept", "nor this", "granite", "basalt"};
  int n = 0;
  CImage opened;
  open(opened);
  for (const Closing how : kDropsThenKeeps) {
    SCOPED_TRACE(ClosingName(how));
    const CImage named = opened;  // the picture's name as the prompt opened on it
    TypeInto(j, kRename, kField, names[n++]);
    j.Shot(std::string("rename-") + ClosingName(how));
    const CImage up = j.Screen();
    CloseDialog(j, kRename, how, "save ok", "save cancel");
    ASSERT_TRUE(PromptGone(j, kRename, up, how));
    ASSERT_TRUE(j.WaitUntilStill(editor));
    open(opened);
    j.Shot(std::string("reopened-after-") + ClosingName(how));
    if (Keeps(how))
      EXPECT_LT(SameShare(named, opened, field), 0.999) << "the picture kept its old name";
    else
      EXPECT_EQ(SameShare(named, opened, field), 1.0) << "the picture was renamed without an ok";
  }
  CImage before = j.Screen();
  CloseDialog(j, kRename, Closing::kCancel, "save ok", "save cancel");
  ASSERT_TRUE(WaitForDialogGone(j, kRename, before));
  before = j.Screen();
  CloseDialog(j, kEditor, Closing::kCancel);
  ASSERT_TRUE(WaitForDialogGone(j, kEditor, before));
  EXPECT_TRUE(PalettesAnswer(j));
  EXPECT_EQ(j.Quit(), 0);
}
