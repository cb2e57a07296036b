// Controls a user expects to answer: the palette keys, the material editor's transform panel and
// its buttons, the family editor's colour swatch, a camera pad dragged by pointer motion that
// comes through XTest (as remote desktops and automation send it), and the picture textures
// dialog opened on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "docwindow/DocWindowFixture.h"
#include "journeys/DialogSteps.h"
#include "materials/C3dBaseMaterial.h"
#include "materials/CPictTexture.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CFileSp.h"
#include "scene/CObjectTable.h"
#include "support/QuorlTempDir.h"

namespace {

// A palette shows where part of its place shows its own background colour.
bool PaletteShownIn(const Journey& j, const CImage& s, const std::string& palette) {
  const uint32_t background = j.CanvasBackground(palette);
  return ShareOf(s, j.Canvas(palette), [&](uint32_t p) { return (p & 0xFFFFFF) == background; }) > 0.01;
}

// The material editor opened on a new sphere, its diffuse colour given texture tray A (a click on
// the row's first tray cell). The tray's rectangle goes to `tray`.
bool OpenMaterialEditorWithTray(Journey& j, QRect& tray) {
  if (!CreateFromPalette(j, "sphere")) return false;
  const CImage before = j.Screen();
  j.Key("m", Journey::kCtrl);
  if (!WaitForDialog(j, "mat comp", before)) return false;
  const QRect row = j.Element("mat comp", "color row 0");
  tray = j.Element("mat comp", "tray 0");
  const CImage plain = j.Screen();
  // The row's cells as the part canvas "mat color row" places them: tray cell A at 44, 24 wide.
  j.Click({row.left + 56, row.top + 10});
  if (!j.WaitForChange(plain, tray) || !j.WaitUntilStill(tray, 500)) {
    ADD_FAILURE() << "tray A did not show";
    return false;
  }
  j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
  return j.WaitUntilStill(j.Canvas("mat comp"), 300);
}

// A tray's buttons as the part canvas "mat tray" places them.
QPoint TrayEditButton(const QRect& tray) { return {tray.left + 22, tray.top + 104}; }
QPoint TrayDeepButton(const QRect& tray) { return {tray.left + 62, tray.top + 104}; }

// The transform panel (300 x 190) opens with its corner at the press and moves back inside the
// editor.
QRect TransformPanelAt(const Journey& j, QPoint press) {
  const QRect editor = j.Canvas("mat comp");
  QRect r{press.x, press.y, press.x + 300, press.y + 190};
  const int32_t dx = std::max(editor.left - r.left, std::min(0, editor.right - r.right));
  const int32_t dy = std::max(editor.top - r.top, std::min(0, editor.bottom - r.bottom));
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The family chiclet beside the selection: a 14-pixel button framed 0x5A6470 whose middle is one
// colour. An empty rectangle when the view shows none.
QRect SelectionFamilyChiclet(const Journey& j, const CImage& s) {
  constexpr uint32_t kFrame = 0x5A6470, kFill = 0xF4F5F7;
  constexpr int32_t kSize = 14;
  const QRect view = j.ViewArea();
  auto at = [&](int32_t x, int32_t y) { return s.Pixel(x, y) & 0xFFFFFF; };
  for (int32_t y = view.top; y + kSize <= view.bottom; ++y)
    for (int32_t x = view.left; x + kSize <= view.right; ++x)
      if (at(x, y) == kFrame && at(x + kSize - 1, y) == kFrame && at(x + 1, y + 1) == kFill &&
          at(x + 3, y + 3) != kFill && at(x + 3, y + 3) != kFrame && at(x + 3, y + 3) == at(x + 10, y + 10))
        return {x, y, x + kSize, y + kSize};
  return {};
}

// Replaces a picker field's number: a click at its end, the old digits erased, the new typed.
void TypePickerNumber(Journey& j, const std::string& field, const std::string& number) {
  const QRect r = j.Element("color picker", field);
  j.Click({r.right - 3, Journey::Centre(r).y});
  j.Key("End");
  for (int i = 0; i < 8; ++i) j.Key("BackSpace");
  j.Type(number);
  j.Key("Tab");
  j.WaitUntilStill(j.Canvas("color picker"));
}

// What a saved document holds, read by the program's own reader without a window on screen.
struct SavedScene {
  C3dVector director{};
  int32_t objects = 0;
  int32_t pictureMaterials = 0;  // materials with a picture texture in any channel
  bool read = false;
};

SavedScene ReadSaved(const std::string& path) {
  SavedScene scene;
  DocProgram program;
  program.RunWithWindow([&](CDocWindow& w) {
    CFileSp file;
    file.Set(path);
    ASSERT_EQ(w.OpenDocument(false, &file, false), 0) << path;
    if (C3dBaseCamera* director = w.Camera(CEditedDocument::kDirectorCamera))
      director->GetPosition(scene.director);
    const CObjectTable& objects = w.ObjectTable();
    for (uint32_t i = 0; i < objects.Count(); ++i) {
      const C3dObject* object = objects.At(i);
      const C3dBaseMaterial* material = object ? object->Material() : nullptr;
      if (!material) continue;
      ++scene.objects;
      bool picture = false;
      for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c)
        for (int32_t slot = 0; slot < 4; ++slot)
          picture =
              picture || dynamic_cast<const CPictTexture*>(material->GetChannelTexture(c, slot)) != nullptr;
      scene.pictureMaterials += picture;
    }
    scene.read = true;
  });
  return scene;
}

// A 16 x 16 picture of one green (0x20A040), as a 24-bit BMP file.
bool WriteGreenBmp(const std::string& path) {
  constexpr uint32_t kSide = 16, kRow = kSide * 3, kPixels = kRow * kSide, kHeader = 54;
  std::vector<uint8_t> bytes(kHeader + kPixels, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, kHeader + kPixels);
  put32(10, kHeader);
  put32(14, 40);
  put32(18, kSide);
  put32(22, kSide);
  bytes[26] = 1;
  bytes[28] = 24;
  put32(34, kPixels);
  for (uint32_t i = 0; i < kSide * kSide; ++i) {
    bytes[kHeader + i * 3] = 0x40;      // blue
    bytes[kHeader + i * 3 + 1] = 0xA0;  // green
    bytes[kHeader + i * 3 + 2] = 0x20;  // red
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

TEST(Journey, CtrlDigitsShowAndHideTheSixPalettes) {
  Journey j("palette_keys");
  ASSERT_TRUE(j.StartAndEndSplash());
  j.MoveTo(Journey::Centre(j.ViewArea()));
  // The create, edit and sky & fog palettes share one place: which of them shows is told by an
  // element only it has.
  const struct Step {
    const char* key;
    const char* palette;
    const char* own;  // an element drawn only while this palette is in front; none for the others
    bool shown;
  } steps[] = {
      {"1", "create palette", nullptr, false},
      {"1", "create palette", "sphere", true},
      {"2", "edit palette", "materials options", true},
      {"2", "edit palette", nullptr, false},
      {"3", "sky&fog palette", "sky&fog menu", true},
      {"3", "sky&fog palette", nullptr, false},
      {"1", "create palette", "sphere", true},
      {"4", "control palette", nullptr, false},
      {"4", "control palette", nullptr, true},
      {"5", "time palette", nullptr, false},
      {"5", "time palette", nullptr, true},
      {"6", "display palette", nullptr, false},
      {"6", "display palette", nullptr, true},
  };
  int32_t n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("Ctrl+") + s.key + " for the " + s.palette);
    const QRect place = j.Canvas(s.palette);
    j.Key(s.key, Journey::kCtrl);
    const bool reached = j.WaitFor(
        place,
        [&](const CImage& now) {
          if (!s.shown) return !PaletteShownIn(j, now, s.palette);
          return PaletteShownIn(j, now, s.palette) && (!s.own || ElementDrawn(j, now, s.palette, s.own));
        },
        5000);
    j.WaitUntilStill(place, 200);
    j.Shot(std::to_string(++n) + "-ctrl" + s.key + (s.shown ? "-shown" : "-hidden"));
    EXPECT_TRUE(reached) << "the palette is " << (s.shown ? "not shown" : "still shown");
  }
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheTransformPanelGoesByItsOkAndByReturnAndTheEditorStays) {
  Journey j("transform_panel");
  ASSERT_TRUE(j.StartAndEndSplash());
  QRect tray;
  ASSERT_TRUE(OpenMaterialEditorWithTray(j, tray));
  const QPoint edit = TrayEditButton(tray);
  const QRect panel = TransformPanelAt(j, edit);
  const QRect editorOk = j.Element("mat comp", "ok");
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Return" : "the panel's ok");
    const CImage closed = j.Screen();
    j.Click(edit);
    ASSERT_TRUE(j.WaitFor(panel, [&](const CImage& s) { return SameShare(s, closed, panel) < 0.6; }))
        << "the transform panel did not open";
    ASSERT_TRUE(j.WaitUntilStill(panel, 300));
    j.Shot(byKey ? "3-panel-again" : "1-panel");
    if (byKey)
      j.Key("Return");
    else
      j.Click({panel.left + 264, panel.top + 172});  // its "ok", 48 x 20 at (240, 162)
    const bool gone = j.WaitFor(
        panel, [&](const CImage& s) { return SameShare(s, closed, panel) > 0.95; }, 5000);
    j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
    j.WaitUntilStill(j.Canvas("mat comp"), 300);
    j.Shot(byKey ? "4-after-return" : "2-after-ok");
    EXPECT_TRUE(gone) << "the transform panel stayed";
    // The editor itself is still up: its own "ok" shows where it did.
    EXPECT_GT(SameShare(j.Screen(), closed, editorOk), 0.95) << "the material editor went with the panel";
  }
  const CImage up = j.Screen();
  j.Click("mat comp", "cancel");
  ASSERT_TRUE(WaitForDialogGone(j, "mat comp", up));
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheMaterialEditorsButtonsStayDrawnAfterUse) {
  Journey j("material_buttons");
  ASSERT_TRUE(j.StartAndEndSplash());
  QRect tray;
  ASSERT_TRUE(OpenMaterialEditorWithTray(j, tray));
  const QPoint away{j.Console().right - 4, j.Console().bottom - 4};
  const QPoint deep = TrayDeepButton(tray);
  const struct Button {
    const char* name;
    QRect place;
    bool menu;  // a press opens a menu, put away by Escape; the others are passed over
  } buttons[] = {
      {"Shading", j.Element("mat comp", "shading mode"), true},
      {"Object", j.Element("mat comp", "down arrow"), true},
      {"Presets", j.Element("mat comp", "right arrow"), false},
      {"Deep", {deep.x - 18, deep.y - 8, deep.x + 18, deep.y + 8}, false},
  };
  const CImage rest = j.Screen();
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.name);
    ASSERT_GT(b.place.Width(), 0);
    j.MoveTo(Journey::Centre(b.place));
    if (b.menu) {
      const CImage before = j.Screen();
      j.Click(Journey::Centre(b.place));
      const QRect below{b.place.left, b.place.bottom, b.place.left + 160, b.place.bottom + 120};
      ASSERT_TRUE(j.WaitForChange(before, below)) << "no menu";
      ASSERT_TRUE(j.WaitUntilStill(below, 200));
      j.Shot(std::string("menu-") + b.name);
      const CImage open = j.Screen();
      j.Key("Escape");
      ASSERT_TRUE(j.WaitForChange(open, below)) << "the menu stayed";
    } else {
      j.WaitUntilStill(b.place, 300);
    }
    j.MoveTo(away);
    // The button looks as it did before it was used.
    const bool back = j.WaitFor(
        b.place, [&](const CImage& s) { return SameShare(s, rest, b.place) > 0.95; }, 3000);
    j.Shot(std::string("after-") + b.name);
    EXPECT_TRUE(back) << "the button is not drawn as before: " << SameShare(j.Screen(), rest, b.place);
  }
  const CImage up = j.Screen();
  j.Click("mat comp", "cancel");
  ASSERT_TRUE(WaitForDialogGone(j, "mat comp", up));
  EXPECT_EQ(j.Quit(), 0);
}

// The material editor's preview shows the selected object's material on its sphere each time the
// editor opens, not only the first.
TEST(Journey, TheMaterialEditorsPreviewShowsItsObjectEachTimeItOpens) {
  Journey j("material_reopened");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  CImage previews[2];
  for (int32_t time = 0; time < 2; ++time) {
    SCOPED_TRACE(time == 0 ? "first" : "again");
    const CImage before = j.Screen();
    j.Key("m", Journey::kCtrl);
    ASSERT_TRUE(WaitForDialog(j, "mat comp", before));
    const QRect preview = j.Element("mat comp", "preview");
    ASSERT_GT(preview.Width(), 0);
    j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
    // The preview renders coarse first, then finer: done once it stands still for a while.
    ASSERT_TRUE(j.WaitUntilStill(preview, 1000));
    previews[time] = j.Screen();
    j.Shot(time == 0 ? "1-first" : "2-again");
    j.Click("mat comp", "cancel");
    ASSERT_TRUE(WaitForDialogGone(j, "mat comp", previews[time]));
    SettledView(j);
  }
  const QRect preview = j.Element("mat comp", "preview");
  EXPECT_GT(SameShare(previews[0], previews[1], preview), 0.95) << "the preview differs the second time";
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheFamilySwatchShowsThePickersColourAfterItsOk) {
  constexpr const char* kFamily = "edit family";
  Journey j("family_swatch");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const CImage before = SettledView(j);
  const QRect chiclet = SelectionFamilyChiclet(j, before);
  ASSERT_GT(chiclet.Width(), 0) << "no family chiclet beside the selection";
  const QPoint press = Journey::Centre(chiclet);
  j.Click(press);
  const QRect place = PlacedAtPointer(j, kFamily, press);
  ASSERT_TRUE(WaitForDialogAt(j, place, before));
  const QRect swatch = ElementIn(j, kFamily, "color picker", place);
  const QPoint middle = Journey::Centre(swatch);
  const uint32_t was = j.Pixel(middle) & 0xFFFFFF;
  // A plain press on the swatch samples the screen: the line under it says how the picker comes.
  const QRect help = ElementIn(j, kFamily, "swatch help", place);
  ASSERT_GT(help.Width(), 0) << "the family dialog has no line about its swatch";
  const CImage said = TextOver(FacePicture(help, j.CanvasBackground(kFamily)),
                               DataFileStyle("editfamily.dat", 5), "Alt+click the colour for the picker");
  EXPECT_TRUE(j.WaitFor(help, [&](const CImage& s) { return ShowsPicture(s, said, help); }))
      << "the family dialog does not say how to reach the colour picker";
  j.Shot("0-family-dialog");
  // Alt and a click on the swatch open the colour picker; a pure red is typed and kept.
  const CImage family = j.Screen();
  j.Click(middle, Journey::kAlt);
  ASSERT_TRUE(WaitForDialog(j, "color picker", family));
  TypePickerNumber(j, "bar text 0", "255");
  TypePickerNumber(j, "bar text 1", "0");
  TypePickerNumber(j, "bar text 2", "0");
  j.Shot("1-picker-red");
  const CImage up = j.Screen();
  j.Click("color picker", "ok");
  ASSERT_TRUE(WaitForDialogGone(j, "color picker", up)) << "the picker stayed";
  const bool red = j.WaitFor(
      swatch, [&](const CImage& s) { return (s.Pixel(middle.x, middle.y) & 0xFFFFFF) == 0xFF0000; }, 3000);
  j.Shot("2-swatch-after-ok");
  EXPECT_TRUE(red) << std::hex << "the swatch shows " << (j.Pixel(middle) & 0xFFFFFF) << ", was " << was;
  const CImage open = j.Screen();
  j.Key("Escape");
  EXPECT_TRUE(WaitForDialogGoneAt(j, place, open)) << "the family dialog stayed";
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, ACameraPadDragMovesTheCameraByTheDraggedAmount) {
  constexpr int32_t kStep = 10, kSteps = 5;
  constexpr double kMovePerPixel = 0.02;  // what the pad moves the camera per pixel
  const QuorlTempDir kept;                // this run's own: another checkout's suite may run beside it
  const std::string saved = kept.File("camera-pad-");
  {
    Journey j("camera_pad");
    ASSERT_TRUE(j.StartAndEndSplash());
    const std::string home = j.Folder() + "/home";
    ASSERT_TRUE(SaveAs(j, home, "before"));
    const QRect pad = j.Element("control palette", "camera XY control");
    const QRect view = j.ViewArea();
    const QPoint from = Journey::Centre(pad);
    j.MoveTo(from);
    ASSERT_TRUE(j.WaitUntilStill(pad));
    const CImage resting = j.Screen();
    // The pad lights when the press reaches it; every step is waited for in the view.
    j.Press(from);
    ASSERT_TRUE(j.WaitForChange(resting, pad)) << "the camera pad did not take the press";
    int32_t moved = 0;
    for (int32_t i = 1; i <= kSteps; ++i) {
      const CImage step = j.Screen();
      j.MoveTo({from.x + i * kStep, from.y});
      if (j.WaitForChange(step, view, 5000)) ++moved;
    }
    j.Shot("1-dragged");
    j.Release({from.x + kSteps * kStep, from.y});
    ASSERT_TRUE(j.WaitUntilStill(view));
    j.Shot("2-released");
    EXPECT_EQ(moved, kSteps) << "the view did not follow every step";
    ASSERT_TRUE(SaveTyped(j, home + "/after", home + "/after.tn3", true));
    for (const char* name : {"before", "after"})
      ASSERT_TRUE(std::filesystem::copy_file(home + "/" + name + ".tn3", saved + name + ".tn3",
                                             std::filesystem::copy_options::overwrite_existing));
    EXPECT_EQ(j.Quit(), 0);
  }
  const SavedScene before = ReadSaved(saved + "before.tn3");
  const SavedScene after = ReadSaved(saved + "after.tn3");
  ASSERT_TRUE(before.read && after.read);
  // A sideways drag moves the camera across its own view, level, by the pad's step per pixel.
  const double dx = after.director.x - before.director.x, dz = after.director.z - before.director.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), kSteps * kStep * kMovePerPixel, 1e-3);
  EXPECT_NEAR(after.director.y - before.director.y, 0.0, 1e-3);
}

TEST(Journey, OkInPictureTexturesDressesTheSelectionAndTheObjectsMadeAfter) {
  const QuorlTempDir kept;  // this run's own: another checkout's suite may run beside it
  const std::string saved = kept.File("picture-list.tn3");
  {
    Journey j("picture_list");
    ASSERT_TRUE(j.StartAndEndSplash());
    const std::string home = j.Folder() + "/home";
    // A small picture to load: a green square.
    ASSERT_TRUE(WriteGreenBmp(home + "/green.bmp"));
    ASSERT_TRUE(CreateFromPalette(j, "sphere"));
    // Objects > Picture Textures with the sphere selected; a picture loaded and "ok".
    CImage before = j.Screen();
    // A sphere has no object editor: "Edit Object" is greyed.
    ASSERT_TRUE(j.MenuCommand("Objects", "Picture Textures", {"Edit Object"}));
    ASSERT_TRUE(WaitForDialog(j, "picttextures", before));
    before = j.Screen();
    j.Click("picttextures", "total load");
    ASSERT_TRUE(ChooseByTypedPath(j, before, home + "/green.bmp"));
    const QRect well = j.Element("picttextures", "grid 0");
    ASSERT_TRUE(j.WaitFor(well, [&](const CImage& s) {
      return ShareOf(s, well, [](uint32_t p) { return (p & 0xFFFFFF) == 0x20A040; }) > 0.2;
    })) << "the picture did not come into the list";
    j.Shot("1-picture-loaded");
    const CImage up = j.Screen();
    j.Click("picttextures", "ok");
    ASSERT_TRUE(WaitForDialogGone(j, "picttextures", up));
    ASSERT_TRUE(j.WaitUntilStill(j.ViewArea()));
    // An object made afterwards.
    ASSERT_TRUE(CreateFromPalette(j, "cube"));
    j.Shot("2-cube-made-after");
    ASSERT_TRUE(SaveAs(j, home, "pictures"));
    ASSERT_TRUE(std::filesystem::copy_file(home + "/pictures.tn3", saved,
                                           std::filesystem::copy_options::overwrite_existing));
    EXPECT_EQ(j.Quit(), 0);
  }
  const SavedScene scene = ReadSaved(saved);
  ASSERT_TRUE(scene.read);
  EXPECT_GE(scene.objects, 2);
  // The selected sphere and the cube made afterwards wear the picture, and the saved document
  // keeps it.
  EXPECT_EQ(scene.pictureMaterials, 2) << "not both the sphere and the cube wear the picture";
}

// The control palette's two toggles, each clicked on and off with the pointer leaving the palette
// in between (to the view, as a user's goes): the second click turns it off again.
TEST(Journey, TheControlPalettesTogglesTurnBackOffAfterThePointerLeftThePalette) {
  Journey j("palette_toggles");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QPoint away = Journey::Centre(j.ViewArea());
  for (const char* name : {"textures on/off button", "preview mode button"}) {
    SCOPED_TRACE(name);
    const QRect button = j.Element("control palette", name);
    j.MoveTo(away);
    ASSERT_TRUE(j.WaitUntilStill(button));
    const CImage off = j.Screen();
    j.Click(Journey::Centre(button));
    j.MoveTo(away);
    ASSERT_TRUE(j.WaitForChange(off, button)) << "the click did not turn the toggle on";
    ASSERT_TRUE(j.WaitUntilStill(button));
    const CImage on = j.Screen();
    j.Click(Journey::Centre(button));
    j.MoveTo(away);
    EXPECT_TRUE(j.WaitFor(button, [&](const CImage& s) { return SameShare(s, off, button) > 0.999; }))
        << "the second click did not turn the toggle off";
    j.Keep(std::string(name).substr(0, 7) + "-on", on, button);
    j.Keep(std::string(name).substr(0, 7) + "-after-second-click", j.Screen(), button);
  }
  EXPECT_EQ(j.Quit(), 0);
}
