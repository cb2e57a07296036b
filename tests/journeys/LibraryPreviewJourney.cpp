// The preset library's preview and the document's objects: the object library previews the
// selected object; that object then goes (deleted and its undo dropped by one more edit, or the
// whole document replaced by File > New) and the material library opens again from each place
// that opens it. The program stays up. A material library cancelled after the object library
// leaves the selected object as it was, and its preview shows the shape its options chose. With
// its own sky and sun unticked the library's preview shows the document's sky. The object
// library's options, after a click on a preset, draw that preset.
#include <gtest/gtest.h>

#include <string>

#include "journeys/DialogSteps.h"

namespace {

constexpr const char* kLibraryCanvas = "objmatpresets";
constexpr int32_t kMaterialPreviewMenu = 200, kObjectPreviewMenu = 201;

// How the object the object library showed leaves the document.
enum class LetGo { kDelete, kNewDocument };
// Where the material library is opened from.
enum class OpenFrom { kLibraryButton, kMaterialEditor, kLightEditor };

struct PreviewRoad {
  const char* what;
  const char* shown;  // the create palette's element that makes the object the object library shows
  LetGo letGo;
  const char* next;  // the element that makes one more object afterwards (the deletion's undo goes)
  OpenFrom from;
};

bool NearBlack(uint32_t p) {
  return ((p >> 16) & 0xFF) < 0x18 && ((p >> 8) & 0xFF) < 0x18 && (p & 0xFF) < 0x18;
}

// The library's preview as it stands once its render ended: still, with the pointer off it.
CImage SettledLibraryPreview(Journey& j) {
  j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
  j.WaitUntilStill(j.Element(kLibraryCanvas, "preview image"), 500);
  return j.Screen();
}

// Opens the library by an element of a canvas and waits until it is up and its preview rendered.
bool OpenLibrary(Journey& j, const std::string& canvas, const std::string& element) {
  const CImage before = j.Screen();
  j.Click(canvas, element);
  if (!WaitForDialog(j, kLibraryCanvas, before)) return false;
  SettledLibraryPreview(j);
  return true;
}

bool CancelDialog(Journey& j, const std::string& canvas) {
  const CImage up = j.Screen();
  j.Click(canvas, "cancel");
  return WaitForDialogGone(j, canvas, up);
}

// Opens an editor by a key or a menu command and waits until it is up.
bool OpenEditor(Journey& j, const std::string& canvas, OpenFrom from) {
  const CImage before = SettledView(j);
  if (from == OpenFrom::kMaterialEditor)
    j.Key("m", Journey::kCtrl);
  else if (!j.MenuCommand("Objects", "Edit Object"))
    return false;
  return WaitForDialog(j, canvas, before);
}

// File > New on a changed document: its changes let go (Ctrl+D at the question), then Document
// Setup's "ok". True once the new document's view stands still.
bool NewDocument(Journey& j) {
  const CImage before = SettledView(j);
  j.Key("n", Journey::kCtrl);
  if (!WaitForDialog(j, "save changes", before)) return false;
  const CImage asked = j.Screen();
  j.Key("d", Journey::kCtrl);
  if (!j.WaitFor([&](const CImage& s) { return DialogShown(j, s, "doc setup"); }) ||
      !j.WaitUntilStill(j.Canvas("doc setup"))) {
    ADD_FAILURE() << "no Document Setup after the changes were let go";
    return false;
  }
  const CImage setup = j.Screen();
  j.Click("doc setup", "ok");
  if (!WaitForDialogGone(j, "doc setup", setup)) {
    ADD_FAILURE() << "Document Setup stayed after its OK";
    return false;
  }
  return j.WaitUntilStill(j.ViewArea());
}

// Chooses a row of the library's preview options by its caption; true once the preview rendered
// again.
bool ChoosePreviewOption(Journey& j, int32_t menu, const std::string& caption) {
  const int32_t row = j.MenuRowOf(kLibraryCanvas, menu, caption);
  EXPECT_GE(row, 0) << "the preview options have no \"" << caption << "\"";
  if (row < 0 || !ChooseFromPopup(j, kLibraryCanvas, "preview options", row)) return false;
  SettledLibraryPreview(j);
  return true;
}

}  // namespace

// The object library previews the selected object; the object goes; the material library opens
// from the edit palette's library button, the material editor's Presets and the light editor's
// Gel... button. Each time its preview renders and the program answers afterwards.
TEST(Journey, TheMaterialLibraryOpensAfterTheObjectTheObjectLibraryShowedIsGone) {
  const PreviewRoad roads[] = {
      {"sphere, Delete, a cube, the library button", "sphere", LetGo::kDelete, "cube",
       OpenFrom::kLibraryButton},
      {"ground, File > New, the library button", "ground plane", LetGo::kNewDocument, nullptr,
       OpenFrom::kLibraryButton},
      {"water, Delete, a cube, the material editor's Presets", "water plane", LetGo::kDelete, "cube",
       OpenFrom::kMaterialEditor},
      {"sphere, Delete, a light, the light editor's Gel...", "sphere", LetGo::kDelete, "radial light",
       OpenFrom::kLightEditor},
      {"sphere, File > New, a light, the light editor's Gel...", "sphere", LetGo::kNewDocument,
       "radial light", OpenFrom::kLightEditor},
  };
  Journey j("library_preview_gone");
  ASSERT_TRUE(j.StartAndEndSplash());
  int32_t step = 0;
  for (const PreviewRoad& road : roads) {
    SCOPED_TRACE(road.what);
    const std::string shot = std::to_string(++step) + "-";
    ASSERT_TRUE(CreateFromPalette(j, road.shown));
    ASSERT_TRUE(OpenLibrary(j, "create palette", "create plopup"));
    j.Shot(shot + "object-library");
    ASSERT_TRUE(CancelDialog(j, kLibraryCanvas));

    if (road.letGo == LetGo::kNewDocument) {
      ASSERT_TRUE(NewDocument(j)) << "File > New did not give a new document";
    } else {
      const CImage selected = SettledView(j);
      j.Key("Delete");
      ASSERT_TRUE(j.WaitForChange(selected, j.ViewArea())) << "Delete left the object";
    }
    if (road.next) {
      ASSERT_TRUE(CreateFromPalette(j, road.next));
    }

    const char* editor = road.from == OpenFrom::kMaterialEditor ? "mat comp"
                         : road.from == OpenFrom::kLightEditor  ? "edit light"
                                                                : nullptr;
    if (editor) {
      ASSERT_TRUE(OpenEditor(j, editor, road.from));
      ASSERT_TRUE(
          OpenLibrary(j, editor, road.from == OpenFrom::kMaterialEditor ? "right arrow" : "texture gels"))
          << "the library did not open from the editor";
    } else {
      ASSERT_TRUE(OpenLibrary(j, "create palette", "edit plopup"));
    }
    j.Shot(shot + "material-library");
    ASSERT_TRUE(j.Running()) << "the program ended as the material library opened";
    ASSERT_TRUE(CancelDialog(j, kLibraryCanvas));
    if (editor) {
      ASSERT_TRUE(CancelDialog(j, editor));
    }
    EXPECT_TRUE(PalettesAnswer(j)) << "the program does not answer after the library";
  }
  EXPECT_EQ(j.Quit(), 0);
}

// The material library's options set to Cube; a sphere made and rendered; the object library
// opened and cancelled; the material library again: its preview shows the cube, a preset chosen
// there and cancelled leaves the sphere as the render showed it.
TEST(Journey, ACancelledMaterialLibraryLeavesTheObjectTheObjectLibraryShowedAsItWas) {
  Journey j("library_preview_cancel");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect preview = j.Element(kLibraryCanvas, "preview image");
  ASSERT_TRUE(OpenLibrary(j, "create palette", "edit plopup"));
  ASSERT_TRUE(ChoosePreviewOption(j, kMaterialPreviewMenu, "Cube"));
  const CImage cube = SettledLibraryPreview(j);
  j.Shot("1-cube-chosen");
  ASSERT_TRUE(CancelDialog(j, kLibraryCanvas));

  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  CImage before;
  ASSERT_TRUE(RenderInWindow(j, before));
  j.Shot("2-rendered");
  ASSERT_TRUE(OpenLibrary(j, "create palette", "create plopup"));
  j.Shot("3-object-library");
  ASSERT_TRUE(CancelDialog(j, kLibraryCanvas));

  ASSERT_TRUE(OpenLibrary(j, "create palette", "edit plopup"));
  const CImage again = SettledLibraryPreview(j);
  j.Shot("4-material-library");
  EXPECT_GT(SameShare(cube, again, preview), 0.95) << "the preview does not show the cube its options chose";
  const CImage opened = j.Screen();
  j.Click(Journey::Centre(PresetWell(j, kLibraryCanvas, 2)));
  ASSERT_TRUE(j.WaitForChange(opened, preview)) << "the chosen preset did not show in the preview";
  SettledLibraryPreview(j);
  j.Shot("5-preset-chosen");
  ASSERT_TRUE(CancelDialog(j, kLibraryCanvas));

  CImage after;
  ASSERT_TRUE(RenderInWindow(j, after));
  j.Shot("6-rendered-again");
  const QRect view = j.ViewArea();
  EXPECT_TRUE(SamePicture(CutOf(before, view), CutOf(after, view)))
      << "the cancelled library changed the sphere: " << SameShare(before, after, view)
      << " of the view unchanged";
  EXPECT_EQ(j.Quit(), 0);
}

// The previews whose options offer "Own Sky and Sun": ticked they show their own sky, unticked
// the document's, neither of them black. The item is ticked again afterwards: the two libraries
// share their preview and its options.
TEST(Journey, ThePreviewsWithoutTheirOwnSkyShowTheDocumentsSky) {
  struct SkyCase {
    const char* what;    // also the screenshots' name
    const char* button;  // the create palette's element that opens it, else Ctrl+M
    const char* canvas;
    const char* options;
    int32_t menu;
    const char* preview;
  };
  const SkyCase cases[] = {
      {"objects", "create plopup", kLibraryCanvas, "preview options", kObjectPreviewMenu, "preview image"},
      {"materials", "edit plopup", kLibraryCanvas, "preview options", kMaterialPreviewMenu, "preview image"},
      {"editor", nullptr, "mat comp", "down arrow", 800, "preview"},
  };
  Journey j("library_preview_sky");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  for (const SkyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect preview = j.Element(c.canvas, c.preview);
    const QRect sky{preview.left, preview.top, preview.right, preview.top + preview.Height() / 4};
    const auto settled = [&] {
      j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
      j.WaitUntilStill(preview, 500);
      return j.Screen();
    };
    const CImage before = SettledView(j);
    if (c.button)
      j.Click("create palette", c.button);
    else
      j.Key("m", Journey::kCtrl);
    ASSERT_TRUE(WaitForDialog(j, c.canvas, before));
    const int32_t row = j.MenuRowOf(c.canvas, c.menu, "Own Sky and Sun");
    ASSERT_GE(row, 0);
    for (const char* state : {"own", "document"}) {
      const CImage shown = settled();
      j.Shot(std::string(c.what) + "-" + state);
      EXPECT_LT(ShareOf(shown, sky, NearBlack), 0.5) << "the " << state << " sky is black";
      ASSERT_TRUE(ChooseFromPopup(j, c.canvas, c.options, row));
      ASSERT_TRUE(j.WaitForChange(shown, preview)) << "the preview did not change with its sky";
    }
    settled();
    ASSERT_TRUE(CancelDialog(j, c.canvas));
  }
  EXPECT_EQ(j.Quit(), 0);
}

// A sphere selected, the object library opened on it; an object preset clicked shows its own
// picture, and the preview's options, chosen and then taken back, draw that preset again (the
// object OK adds), not the sphere the library opened on.
TEST(Journey, TheObjectLibrarysOptionsDrawTheClickedPresetNotTheSelection) {
  struct OptionCase {
    const char* what;  // also the screenshots' name
    int32_t well;
    const char* option;
    const char* back;  // the option that takes it back
  };
  const OptionCase cases[] = {
      {"boulder-sky", 0, "Own Sky and Sun", "Own Sky and Sun"},
      {"flat-rock-close-up", 1, "Close Up", "Normal View"},
  };
  Journey j("object_library_options");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const QRect preview = j.Element(kLibraryCanvas, "preview image");
  ASSERT_TRUE(OpenLibrary(j, "create palette", "create plopup"));
  const CImage selection = SettledLibraryPreview(j);
  j.Shot("0-selection");
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CImage before = j.Screen();
    j.Click(Journey::Centre(PresetWell(j, kLibraryCanvas, c.well)));
    ASSERT_TRUE(j.WaitForChange(before, preview)) << "the clicked preset did not show in the preview";
    const CImage clicked = SettledLibraryPreview(j);
    j.Shot(std::string(c.what) + "-1-clicked");
    ASSERT_LT(SameShare(clicked, selection, preview), 0.9) << "the preset looks like the sphere";
    ASSERT_TRUE(ChoosePreviewOption(j, kObjectPreviewMenu, c.option));
    j.Shot(std::string(c.what) + "-2-option");
    ASSERT_TRUE(ChoosePreviewOption(j, kObjectPreviewMenu, c.back));
    const CImage back = SettledLibraryPreview(j);
    j.Shot(std::string(c.what) + "-3-back");
    EXPECT_GT(SameShare(back, clicked, preview), 0.9)
        << "the preview no longer shows the clicked preset; like the sphere: "
        << SameShare(back, selection, preview);
  }
  ASSERT_TRUE(CancelDialog(j, kLibraryCanvas));
  EXPECT_EQ(j.Quit(), 0);
}
