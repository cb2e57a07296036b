// The library the program ships, as a user browses it: every shipped category of materials,
// objects, textures and skies shows presets with rendered previews, each chosen preset shows its
// name and its description, and applying one changes what the render shows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "journeys/DialogSteps.h"

namespace {

// Dark enough to be text on the dialogs' light faces.
bool IsLibraryInk(uint32_t p) {
  return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
}

bool NearWhite(uint32_t p) {
  return ((p >> 16) & 0xFF) > 0xE8 && ((p >> 8) & 0xFF) > 0xE8 && (p & 0xFF) > 0xE8;
}

// A well shows a rendered preview: many shades, and not mostly white (a blank or unrendered
// thumbnail is one flat colour, a failed one white).
bool Previewed(const CImage& screen, const QRect& well) {
  std::set<uint32_t> shades;
  for (int32_t y = well.top; y < well.bottom; ++y)
    for (int32_t x = well.left; x < well.right; ++x) shades.insert(screen.Pixel(x, y) & 0xFFFFFF);
  return shades.size() > 40 && ShareOf(screen, well, NearWhite) < 0.5;
}

// The wells of the library's grid that show a preview, counted from the first until one does not.
int32_t PreviewedWells(const Journey& j, const CImage& screen, const std::string& canvas, int32_t wells) {
  int32_t n = 0;
  while (n < wells && Previewed(screen, PresetWell(j, canvas, n))) ++n;
  return n;
}

// Chooses a library's category by its name on the left and waits until the grid settles.
CImage ChooseCategory(Journey& j, int32_t category) {
  const CImage before = j.Screen();
  j.Click("objmatpresets", "category text" + std::to_string(category));
  j.WaitForChange(before, j.Element("objmatpresets", "preset grid"), 3000);
  j.WaitUntilStill(j.Canvas("objmatpresets"));
  return j.Screen();
}

// Chooses a preset: true when its name and its description show.
bool ChoosePreset(Journey& j, const std::string& canvas, int32_t well) {
  const QRect name = j.Element(canvas, "preset name"), description = j.Element(canvas, "preset description");
  j.Click(Journey::Centre(PresetWell(j, canvas, well)));
  const bool named = j.WaitFor([&](const CImage& s) {
    return ShareOf(s, name, IsLibraryInk) > 0.02 && ShareOf(s, description, IsLibraryInk) > 0.002;
  });
  j.WaitUntilStill(j.Canvas(canvas));
  return named;
}

// Closes a library by "ok" and waits until it is gone.
bool TakeWithOk(Journey& j, const std::string& canvas) {
  const CImage up = j.Screen();
  j.Click(canvas, "ok");
  return WaitForDialogGone(j, canvas, up);
}

struct LibraryCase {
  const char* name;
  int32_t categories;   // the shipped ones, from the first
  int32_t atLeastEach;  // presets each of them holds at least
  int32_t atLeastAll;   // and all of them together
};

// Every shipped category of the open library shows previewed presets; the first preset of each
// shows its name and description.
void ExpectShippedCategories(Journey& j, const LibraryCase& c) {
  const int32_t wells = 30;
  int32_t all = 0;
  for (int32_t k = 0; k < c.categories; ++k) {
    SCOPED_TRACE(std::string(c.name) + " category " + std::to_string(k));
    const CImage shown = ChooseCategory(j, k);
    j.Shot(std::string(c.name) + "-" + std::to_string(k));
    const int32_t n = PreviewedWells(j, shown, "objmatpresets", wells);
    EXPECT_GE(n, c.atLeastEach) << "presets with a preview";
    all += n;
    if (n > 0) {
      EXPECT_TRUE(ChoosePreset(j, "objmatpresets", 0)) << "the first preset shows no name";
    }
  }
  EXPECT_GE(all, c.atLeastAll) << c.name;
}

}  // namespace

TEST(Journey, TheShippedLibraryShowsNamedPreviewedPresetsAndApplyingOneChangesTheRender) {
  Journey j("shipped_library");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const QRect view = j.ViewArea();
  CImage plain;
  ASSERT_TRUE(RenderInWindow(j, plain));
  j.Shot("1-plain");

  // Materials, on the selected sphere: the first category's first preset, green ground.
  CImage before = j.Screen();
  j.Click("create palette", "edit plopup");
  ASSERT_TRUE(WaitForDialog(j, "objmatpresets", before));
  ExpectShippedCategories(j, {"materials", 7, 8, 56});
  ChooseCategory(j, 0);
  ASSERT_TRUE(ChoosePreset(j, "objmatpresets", 0));
  ASSERT_TRUE(TakeWithOk(j, "objmatpresets"));
  CImage material;
  ASSERT_TRUE(RenderInWindow(j, material));
  j.Shot("2-material");
  EXPECT_LT(SameShare(plain, material, view), 0.995) << "the material preset left the render as it was";

  // Textures: the material's first texture, opened in the deep texture editor from the material
  // editor's tray, takes a ground texture from the library; the editor's preview shows it and,
  // once every editor said "ok", so does the render.
  before = j.Screen();
  j.Key("m", Journey::kCtrl);
  ASSERT_TRUE(WaitForDialog(j, "mat comp", before));
  const QRect tray = j.Element("mat comp", "tray 0");
  before = j.Screen();
  j.Click({tray.left + 62, tray.top + 104});  // the tray's "Deep" button
  ASSERT_TRUE(WaitForDialog(j, "dte", before));
  const QRect editor = j.Canvas("dte");
  before = j.Screen();
  j.Click("dte", "add texture");
  ASSERT_TRUE(WaitForDialog(j, "objmatpresets", before));
  ExpectShippedCategories(j, {"textures", 6, 1, 12});
  ChooseCategory(j, 0);
  ASSERT_TRUE(ChoosePreset(j, "objmatpresets", 1));
  const CImage editorBefore = before;
  ASSERT_TRUE(TakeWithOk(j, "objmatpresets"));
  j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("3-texture");
  const QRect texture = j.Element("dte", "c0 preview");
  EXPECT_LT(SameShare(editorBefore, j.Screen(), texture), 0.5)
      << "the texture preset left the editor as it was";
  ASSERT_TRUE(TakeWithOk(j, "dte"));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("mat comp")));
  ASSERT_TRUE(TakeWithOk(j, "mat comp"));
  CImage textured;
  ASSERT_TRUE(RenderInWindow(j, textured));
  j.Shot("4-textured");
  EXPECT_LT(SameShare(material, textured, view), 0.995) << "the texture preset left the render as it was";

  // Objects: a rock beside the sphere.
  before = j.Screen();
  j.Click("create palette", "create plopup");
  ASSERT_TRUE(WaitForDialog(j, "objmatpresets", before));
  ExpectShippedCategories(j, {"objects", 3, 1, 6});
  ChooseCategory(j, 0);
  ASSERT_TRUE(ChoosePreset(j, "objmatpresets", 0));
  ASSERT_TRUE(TakeWithOk(j, "objmatpresets"));
  CImage object;
  ASSERT_TRUE(RenderInWindow(j, object));
  j.Shot("5-object");
  EXPECT_LT(SameShare(textured, object, view), 0.995) << "the object preset left the render as it was";

  // Skies: the night.
  ASSERT_TRUE(ShowSkyFogPalette(j));
  before = j.Screen();
  j.Click("sky&fog palette", "sky&fog plopup");
  ASSERT_TRUE(WaitForDialog(j, "skyfogpresets", before));
  j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
  j.WaitUntilStill(j.Canvas("skyfogpresets"));
  j.Shot("6-skies");
  EXPECT_GE(PreviewedWells(j, j.Screen(), "skyfogpresets", 16), 8) << "skies with a preview";
  ASSERT_TRUE(ChoosePreset(j, "skyfogpresets", 8));
  ASSERT_TRUE(TakeWithOk(j, "skyfogpresets"));
  EXPECT_TRUE(PalettesAnswer(j));
  CImage sky;
  ASSERT_TRUE(RenderInWindow(j, sky));
  j.Shot("7-sky");
  EXPECT_LT(SameShare(object, sky, view), 0.5) << "the sky preset left the render as it was";

  EXPECT_EQ(j.Quit(), 0);
}

// The object library with nothing selected in the scene: a preset pointed at shows its preview;
// once another category is chosen (no preset chosen in it) the preview shows no object again, as
// on opening, and not the last category's preset: after a click in the dialog, and while the
// button is still held on the create palette's library button (the drag through the library);
// and after an add, once the added object is deselected.
TEST(Journey, TheObjectLibrarysPreviewLetsTheLastPresetGoWhenTheCategoryChanges) {
  Journey j("object_library_preview");
  ASSERT_TRUE(j.StartAndEndSplash());
  CImage before = j.Screen();
  j.Click("create palette", "create plopup");
  ASSERT_TRUE(WaitForDialog(j, "objmatpresets", before));
  j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("objmatpresets")));
  const QRect preview = j.Element("objmatpresets", "preview image");
  const CImage empty = j.Screen();
  j.Shot("1-opened");
  auto showsNoObject = [&](const CImage& s) { return SameShare(empty, s, preview) > 0.95; };
  auto showsAnObject = [&](const CImage& s) { return SameShare(empty, s, preview) < 0.9; };

  // Clicked: a rock, then the plants.
  ASSERT_TRUE(ChoosePreset(j, "objmatpresets", 0));
  j.Shot("2-rock");
  ASSERT_LT(SameShare(empty, j.Screen(), preview), 0.9) << "the chosen rock shows no preview";
  const CImage plants = ChooseCategory(j, 1);
  j.Shot("3-plants");
  EXPECT_TRUE(showsNoObject(plants)) << "after a click on Plants the preview still shows the rock";
  const CImage up = j.Screen();
  j.Click("objmatpresets", "cancel");
  ASSERT_TRUE(WaitForDialogGone(j, "objmatpresets", up));

  // Held from the library button: onto the rock (Rocks is the category the library opens on
  // again), then onto Plants, then off the dialog, where the release adds nothing.
  before = j.Screen();
  const QRect place = j.Canvas("objmatpresets");
  ASSERT_TRUE(j.PressUntil(Journey::Centre(j.Element("create palette", "create plopup")),
                           [&](const CImage& s) { return SameShare(s, before, place) < 0.5; }));
  const CImage opened = j.Screen();
  j.MoveTo(Journey::Centre(j.Element("objmatpresets", "category text0")));
  j.WaitForChange(opened, j.Element("objmatpresets", "preset grid"), 3000);
  j.MoveTo(Journey::Centre(PresetWell(j, "objmatpresets", 0)));
  EXPECT_TRUE(j.WaitFor(preview, showsAnObject)) << "the rock pointed at shows no preview";
  j.Shot("4-held-rock");
  const CImage rock = j.Screen();
  j.MoveTo(Journey::Centre(j.Element("objmatpresets", "category text1")));
  j.WaitForChange(rock, j.Element("objmatpresets", "preset grid"), 3000);
  EXPECT_TRUE(j.WaitFor(preview, showsNoObject)) << "held over Plants, the preview still shows the rock";
  j.Shot("5-held-plants");
  CImage held = j.Screen();
  const QPoint off{j.Console().right - 4, j.Console().bottom - 4};
  j.MoveTo(off);
  j.Release(off);
  ASSERT_TRUE(WaitForDialogGone(j, "objmatpresets", held));

  // After an add: the added crystal stays selected, so the library opens previewing it; once it
  // is deselected the library opens (and changes category) with no object in the preview, not
  // the picture of the preset added last.
  auto hold = [&] {
    const CImage shut = j.Screen();
    return j.PressUntil(Journey::Centre(j.Element("create palette", "create plopup")),
                        [&](const CImage& s) { return SameShare(s, shut, place) < 0.5; });
  };
  ASSERT_TRUE(hold());
  held = j.Screen();
  j.MoveTo(Journey::Centre(j.Element("objmatpresets", "category text0")));
  j.WaitForChange(held, j.Element("objmatpresets", "preset grid"), 3000);
  const QPoint crystal = Journey::Centre(PresetWell(j, "objmatpresets", 4));
  j.MoveTo(crystal);
  ASSERT_TRUE(j.WaitFor(preview, showsAnObject));
  held = j.Screen();
  j.Release(crystal);
  ASSERT_TRUE(WaitForDialogGone(j, "objmatpresets", held));
  ASSERT_TRUE(hold());
  EXPECT_TRUE(j.WaitFor(preview, showsAnObject)) << "the added crystal, still selected, shows no preview";
  j.Shot("6-added-selected");
  held = j.Screen();
  j.MoveTo(off);
  j.Release(off);
  ASSERT_TRUE(WaitForDialogGone(j, "objmatpresets", held));
  const CImage selected = j.Screen();
  j.Key("d", Journey::kCtrl);
  ASSERT_TRUE(j.WaitForChange(selected, j.ViewArea()));
  ASSERT_TRUE(hold());
  EXPECT_TRUE(j.WaitFor(preview, showsNoObject))
      << "opened with nothing selected, the preview shows the crystal";
  j.Shot("7-deselected");
  held = j.Screen();
  j.MoveTo(Journey::Centre(j.Element("objmatpresets", "category text1")));
  j.WaitForChange(held, j.Element("objmatpresets", "preset grid"), 3000);
  EXPECT_TRUE(j.WaitFor(preview, showsNoObject)) << "held over Plants, the preview shows the crystal";
  j.Shot("8-deselected-plants");
  held = j.Screen();
  j.MoveTo(off);
  j.Release(off);
  ASSERT_TRUE(WaitForDialogGone(j, "objmatpresets", held));
  EXPECT_EQ(j.Quit(), 0);
}
