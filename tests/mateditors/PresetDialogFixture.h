#pragma once
// The preset dialogs in the headless program, wired as start-up wires it, with a recorder first on
// the bus: the preset library (materials, objects, textures) and the sky presets, and what their
// tests share of them, found through the grid dialog they both are.
//
// Library categories are seeded into the private user preset folder through the category
// operations themselves: each preset told apart by a tag (a material's red in hundredths, a
// texture's first colour, its name "preset <tag>") and a flat preview of its own colour.
//
// Skies are told apart by a tag: the sky level, both cloud textures' first colour (tag + 1,
// tag + 2) and the sun's disc red in hundredths; a keyed sky level at one second makes the sky's
// tracks count. Preset files of our own (".sky" fixtures) are written with the presets' own entry
// writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../palettes/PaletteFixture.h"
#include "PresetFilesFixture.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "editors/CAddPresetDialog.h"
#include "files/PresetPaths.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/presets/CPresetGridDialog.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetPreview.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "mateditors/skypresets/SkyPresetEntries.h"
#include "materials/C3dTexture.h"
#include "objects/C3dCube.h"
#include "objects/C3dSunLight.h"
#include "quorl/CFileSp.h"
#include "quorl/CImage.h"
#include "quorl/CResourceEnv.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CSkyParams.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CElementTable.h"
#include "support/QuorlTempDir.h"
#include "support/ShotPixels.h"

// The program with the preset dialogs, and where their elements stand on the desktop.
class PresetDialogProgram : public BasicDocProgram<CMatEditorProgramPeers> {
 public:
  PresetDialogProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      peers.Wire();
    });
  }
  // The grid's tests own each kind's program through this base.
  virtual ~PresetDialogProgram() = default;

  int32_t Level() { return appl.Controller().Function().ModalLevel(); }
  CAddPresetDialog* AddDialog() {
    auto* d = dynamic_cast<CAddPresetDialog*>(appl.Controller().Canvas(kWordAddPreset));
    return d && d->EnsureSetUp() == 0 ? d : nullptr;
  }

  // The desktop centre of one of a dialog's elements (the dialog is placed before it shows).
  static QPoint DesktopCentre(CPresetGridDialog& d, const CElement* e) {
    const QRect r = e->PhLocation();
    return d.LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  static QPoint WellCentre(CPresetGridDialog& d, int32_t well) { return DesktopCentre(d, d.Well(well)); }
  static QPoint ElementCentre(CPresetGridDialog& d, const char* name) {
    CElement* e = nullptr;
    d.FindByName(name, &e);
    return e ? DesktopCentre(d, e) : QPoint{-1, -1};
  }
  // The centre of an element of another canvas.
  static QPoint CanvasCentre(CHoCanvas& canvas, const char* name) {
    CElement* e = nullptr;
    if (canvas.FindByName(name, &e) != 0) return {-1, -1};
    const QRect r = e->PhLocation();
    return canvas.LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // The names of the open category's presets in table order.
  static std::vector<std::string> Names(CPresetGridDialog& d) {
    std::vector<std::string> names;
    CPresetCategory& c = *d.Category();
    for (int32_t i = 0; i < c.Count(); ++i) {
      CPresetDescr r;
      c.ReadDescription(c.IdAt(i), r);
      names.push_back(r.Name());
    }
    return names;
  }

  std::unique_ptr<PaletteRecorder> recorder;
};

// A screenshot of a preset dialog with its first well clicked, and where its parts stand in it.
struct PresetDialogShot {
  QRect at{}, grid{}, firstWell{}, preview{}, name{};
  int32_t presets = 0;
  CImage shot;
};

// What every preset dialog shows: inside the screen, its light face (more than `faceShare` of its
// area), blue band and dark captions; a picture in the first well, framed red alone; an opaque
// preview; the chosen preset's name in dark text.
inline void ExpectPresetDialogShot(const PresetDialogShot& s, size_t faceShare) {
  ASSERT_GE(s.at.left, 0);
  ASSERT_LE(s.at.right, s.shot.Width());
  ASSERT_LE(s.at.bottom, s.shot.Height());
  const size_t area = size_t(s.at.Width()) * size_t(s.at.Height());
  EXPECT_GT(CountShotPixels(s.shot, s.at, [](uint32_t p) { return p == 0xF4F5F7; }), area / faceShare);
  EXPECT_GT(CountShotPixels(s.shot, s.at, [](uint32_t p) { return p == 0x4C6A90; }), 3000u);
  EXPECT_GT(CountShotPixels(s.shot, s.at, IsDarkText), 300u);
  // The first well holds the preset's picture: neither the grid's slate nor a white (missing) one.
  const size_t wellArea = size_t(s.firstWell.Width()) * size_t(s.firstWell.Height());
  const size_t slate = CountShotPixels(s.shot, s.firstWell, [](uint32_t p) { return p == 0x3A4048; });
  const size_t white = CountShotPixels(s.shot, s.firstWell, [](uint32_t p) { return p == 0xFFFFFF; });
  EXPECT_LT(slate + white, wellArea / 2);
  // A red frame around the clicked well alone.
  const QRect around{s.firstWell.left - 1, s.firstWell.top - 1, s.firstWell.right + 1,
                     s.firstWell.bottom + 1};
  const size_t red = CountShotPixels(s.shot, s.grid, [](uint32_t p) { return p == 0xFF0000; });
  EXPECT_EQ(red, size_t(2 * (around.Width() + around.Height()) - 4));
  EXPECT_EQ(CountShotPixels(s.shot, around, [](uint32_t p) { return p == 0xFF0000; }), red);
  // The preview drawn opaque: not the frame's slate behind it.
  const size_t previewArea = size_t(s.preview.Width()) * size_t(s.preview.Height());
  EXPECT_LT(CountShotPixels(s.shot, s.preview, [](uint32_t p) { return p == 0x5A6470; }), previewArea / 10);
  EXPECT_GT(CountShotPixels(s.shot, s.name, IsDarkText), 20u);
}

// The colour of a seeded preset's preview.
inline uint32_t LibraryTagColour(int32_t tag) { return 0xFF000000u | uint32_t(tag * 0x030507 % 0xFFFFFF); }

// A material's tag as seeded (its diffuse red in hundredths).
inline int32_t MaterialTag(const C3dBaseMaterial* m) {
  return m ? int32_t(m->ColorChannel(0).value[0] * 100.0f + 0.5f) : -1;
}

class LibraryProgram : public PresetDialogProgram {
 public:
  CPresetLibrary* Library() {
    return dynamic_cast<CPresetLibrary*>(appl.Controller().Canvas(kWordPresetLibrary));
  }

  // The library set up and placed, still hidden, as the palettes' buttons find it; null with a
  // failure where a step fails.
  CPresetLibrary* PlacedLibrary() {
    CPresetLibrary* library = Library();
    if (!library || library->EnsureSetUp() != 0 || library->PlaceAndShow(false) != 0) {
      ADD_FAILURE() << "the preset library is not there to open";
      return nullptr;
    }
    return library;
  }

  // The create palette, whose plop-up buttons open the libraries.
  CHoCanvas* CreatePalette() {
    return dynamic_cast<CHoCanvas*>(appl.Controller().Canvas(kWordCreatePalette));
  }

  // Writes a category file of the kind into the user's folder, one preset per tag, in order.
  void Seed(int32_t kind, const std::string& file, const std::vector<int32_t>& tags) {
    RecordingPresetPeer peer;
    peer.preview = CImage(16, 16);
    CPresetCategory category(peer, "", UserPresetFolder());
    category.SetKind(kind);
    ASSERT_EQ(category.OpenCategory(file, true, CFile::kPermReadWrite), 0) << file;
    for (int32_t tag : tags) {
      peer.preview.SetIVs(LibraryTagColour(tag));
      peer.name = "preset " + std::to_string(tag);
      peer.description = "about " + std::to_string(tag);
      CPresetCategory::Item item;
      std::unique_ptr<C3dBaseMaterial> material;
      std::unique_ptr<C3dTexture> texture;
      CElementTable objects;
      if (kind == kPresetObject) {
        C3dObject* cube = C3dCube::Create();
        cube->SetName(peer.name.c_str());
        ASSERT_EQ(objects.Add(cube), 0);
        item.object = cube;
      } else if (kind == kPresetTexture) {
        texture.reset(C3dTexture::Create());
        texture->TextureData().componentCount = 1;
        texture->TextureData().colorMap.colorA = uint32_t(tag);
        texture->SetName(peer.name.c_str());
        item.texture = texture.get();
      } else {
        material.reset(C3dBaseMaterial::Create());
        material->ColorChannel(0).value[0] = 0.01f * float(tag);
        material->SetName(peer.name.c_str());
        item.material = material.get();
      }
      ASSERT_EQ(category.AddPreset(item), kResultHandled) << tag;
      objects.RemoveAll(true, false);
    }
    ASSERT_EQ(category.CloseCategory(), 0);
  }

  // A cube of the document with a material of its own, selected or not.
  static C3dObject* AddCube(CDocWindow& w, bool select) {
    C3dObject* cube = C3dCube::Create();
    EXPECT_EQ(w.Model().Elements().Add(cube), 0);
    EXPECT_EQ(w.AssignDefaultName(cube), 0);
    C3dBaseMaterial* own = C3dBaseMaterial::Create();
    own->ColorChannel(0).value[0] = 0.0f;  // tag 0
    cube->SetMaterial(own);
    EXPECT_EQ(w.RebuildObjectLists(true), 0);
    if (select) w.Selection().Add(cube, false);
    return cube;
  }
};

class PresetLibraryTest : public ::testing::Test, public LibraryProgram {};

namespace skypresets_test {

constexpr double kKeyTime = 1.0;

// The tagged sky draws both cloud layers, so that its clouds are part of it as a preset.
inline void TagSky(C3dBaseSky& sky, C3dSunLight* sun, int32_t tag) {
  *sky.Params().Double(Sky_eSkyLevel) = double(tag);
  sky.SetFlags(sky.Flags() | C3dBaseSky::kClouds | C3dBaseSky::kHighClouds | C3dBaseSky::kLowClouds);
  for (int32_t i = 0; i < 2; ++i)
    if (C3dTexture* t = sky.CloudTexture(i)) {
      t->TextureData().componentCount = 1;
      t->TextureData().colorMap.colorA = uint32_t(tag + 1 + i);
    }
  if (sun) sun->SetDiscColor(CRGBColor(0.01f * float(tag), 0.0f, 0.0f));
}

inline int32_t SkyTag(const C3dBaseSky& sky) { return int32_t(*sky.Params().Double(Sky_eSkyLevel) + 0.5); }
inline uint32_t CloudTag(const C3dBaseSky& sky, int32_t i) {
  const C3dTexture* t = sky.CloudTexture(i);
  return t ? t->TextureData().colorMap.colorA : 0u;
}
inline int32_t SunTag(const C3dSunLight& sun) { return int32_t(sun.DiscColor().r * 100.0f + 0.5f); }

// A flat preview of a colour of the tag's own.
inline uint32_t PreviewColour(int32_t tag) { return 0xFF000000u | uint32_t(tag * 0x0A0B0C % 0xFFFFFF); }

// A ".sky" file of presets tagged in order, each with its preview and the description
// "sky <tag>", written with the presets' own writer.
inline void WriteSkyFile(const std::string& path, const std::vector<int32_t>& tags) {
  CResourceEnv file(kPresetCreator, PresetKindNamesOf(kPresetSky).fileType);
  for (int32_t tag : tags) {
    CScratchSkyPreset preset;
    ASSERT_TRUE(preset.IsValid());
    TagSky(*preset.sky, preset.sun, tag);
    ASSERT_EQ(WriteSkyPresetEntries(*preset.sky, *preset.sun, file), 0);
    const int32_t id = preset.sky->Id();
    CImage preview(8, 6);
    preview.SetIVs(PreviewColour(tag));
    ASSERT_EQ(WritePresetPreview(file, "skyprevcimage", id, preview), 0);
    CPresetDescr d;
    d.SetName(("sky " + std::to_string(tag)).c_str());
    ASSERT_EQ(d.Write(file, "CPresetDescr", id), 0);
  }
  ASSERT_EQ(file.SaveAs(CFileSp(path)), 0);
}

// A data folder of the program's own files with a presets folder of its own, empty until a test
// ships a presets file there: every other entry of the real data folder is linked in.
class ShippedDataFolder {
 public:
  ShippedDataFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(TARNVALE_DATA_DIR, ec))
      if (entry.path().filename() != "presets")
        fs::create_symlink(entry.path(), fs::path(dir_.Path()) / entry.path().filename(), ec);
    fs::create_directories(fs::path(dir_.Path()) / "presets", ec);
  }
  const std::string& Path() const { return dir_.Path(); }
  std::string ShippedFile() const { return dir_.Path() + "/presets/Sky Presets.sky"; }

 private:
  QuorlTempDir dir_;
};

// The program on a data folder that ships no sky presets, so that a test's presets are the only
// ones; a test of the shipped presets sets the real data folder again.
class SkyPresetsProgram : public PresetDialogProgram {
 public:
  SkyPresetsProgram() { appl.SetDataFolder(noShippedPresets_.Path()); }

  CSkyPresetsDialog* Dialog() {
    auto* d = dynamic_cast<CSkyPresetsDialog*>(appl.Controller().Canvas(kWordSkyPresets));
    return d && d->EnsureSetUp() == 0 ? d : nullptr;
  }
  static std::string UserFile() { return UserPresetFolder() + "/Sky Presets.sky"; }

  // Adds presets to the open file through the dialog's "add": the own sky tagged, the preview
  // filled with the tag's colour, the add preset dialog's name "sky <tag>".
  void AddTagged(CSkyPresetsDialog& d, const std::vector<int32_t>& tags) {
    for (int32_t tag : tags) {
      TagSky(*d.OwnSky(), d.PreviewSun(), tag);
      d.Preview().Picture()->SetIVs(PreviewColour(tag));
      ASSERT_NE(AddDialog(), nullptr);
      AddDialog()->SetTexts(("sky " + std::to_string(tag)).c_str(), ("about " + std::to_string(tag)).c_str());
      ASSERT_EQ(d.AddPreset(), kResultHandled) << tag;
    }
  }

 private:
  ShippedDataFolder noShippedPresets_;
};

}  // namespace skypresets_test
