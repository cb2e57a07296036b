#pragma once
// The sky presets dialog in the headless program, wired as start-up wires it. Skies are told apart
// by a tag: the sky level, both cloud textures' first colour (tag + 1, tag + 2) and the sun's disc
// red in hundredths; a keyed sky level at one second makes the sky's tracks count. Preset files of
// our own (".sky" fixtures) are written with the presets' own entry writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../palettes/PaletteFixture.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "editors/CAddPresetDialog.h"
#include "files/PresetPaths.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetPreview.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "mateditors/skypresets/SkyPresetEntries.h"
#include "materials/C3dTexture.h"
#include "objects/C3dSunLight.h"
#include "quorl/CFileSp.h"
#include "quorl/CImage.h"
#include "quorl/CResourceEnv.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CSkyParams.h"
#include "support/QuorlTempDir.h"

namespace skypresets_test {

constexpr double kKeyTime = 1.0;

inline void TagSky(C3dBaseSky& sky, C3dSunLight* sun, int32_t tag) {
  *sky.Params().Double(Sky_eSkyLevel) = double(tag);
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
class SkyPresetsProgram : public BasicDocProgram<CMatEditorProgramPeers> {
 public:
  SkyPresetsProgram() {
    appl.SetDataFolder(noShippedPresets_.Path());
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      peers.Wire();
    });
  }

  CSkyPresetsDialog* Dialog() {
    auto* d = dynamic_cast<CSkyPresetsDialog*>(appl.Controller().Canvas(kWordSkyPresets));
    return d && d->EnsureSetUp() == 0 ? d : nullptr;
  }
  CAddPresetDialog* AddDialog() {
    auto* d = dynamic_cast<CAddPresetDialog*>(appl.Controller().Canvas(kWordAddPreset));
    return d && d->EnsureSetUp() == 0 ? d : nullptr;
  }
  int32_t Level() { return appl.Controller().Function().ModalLevel(); }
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
  // The names of the open file's presets in table order.
  static std::vector<std::string> Names(CSkyPresetsDialog& d) {
    std::vector<std::string> names;
    CPresetCategory& c = *d.Presets();
    for (int32_t i = 0; i < c.Count(); ++i) {
      CPresetDescr r;
      c.ReadDescription(c.IdAt(i), r);
      names.push_back(r.Name());
    }
    return names;
  }
  QPoint DesktopCentre(CSkyPresetsDialog& d, const CElement* e) {
    const QRect r = e->PhLocation();
    return d.LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  QPoint WellCentre(CSkyPresetsDialog& d, int32_t well) { return DesktopCentre(d, d.Grid()->Well(well)); }
  QPoint ElementCentre(CSkyPresetsDialog& d, const char* name) {
    CElement* e = nullptr;
    d.FindByName(name, &e);
    return e ? DesktopCentre(d, e) : QPoint{-1, -1};
  }
  static QPoint CanvasCentre(CHoCanvas& canvas, const char* name) {
    CElement* e = nullptr;
    if (canvas.FindByName(name, &e) != 0) return {-1, -1};
    const QRect r = e->PhLocation();
    return canvas.LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  std::unique_ptr<PaletteRecorder> recorder;

 private:
  ShippedDataFolder noShippedPresets_;
};

}  // namespace skypresets_test
