#pragma once
// The preset category files on the headless program: a recording stand-in for the library dialog,
// a private data home (user presets) and a shipped preset folder, and makers of the three kinds of
// preset items with something of their own to tell them apart after a round trip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CMainAppl.h"
#include "files/PresetPaths.h"
#include "files/documents/CPresetDescr.h"
#include "files/documents/ObjectPresets.h"
#include "files/documents/SceneFormat.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetPreview.h"
#include "materials/C3dCImageList.h"
#include "materials/C3dTexture.h"
#include "objects/C3dCube.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CImage.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CScriptDriver.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CElementTable.h"
#include "scene/animation/ElementIds.h"
#include "support/QuorlTempDir.h"

// What the dialog would show, recorded.
class RecordingPresetPeer : public CPresetFilesPeer {
 public:
  RecordingPresetPeer() {
    preview.Create(6, 4);
    for (int32_t i = 0; i < 24; ++i) preview.Pixels()[i] = 0xFF000000u | uint32_t(i * 0x0A0B0C);
  }
  int32_t WellCount() const override { return wells; }
  CResourceEnv* DialogResources() override { return nullptr; }
  const CImage* PreviewPicture() override { return &preview; }
  void BlankPreview() override { preview.SetIVs(0xFFFFFFFFu); }
  int32_t NewPresetTexts(std::string& n, std::string& d) override {
    n = name;
    d = description;
    return textsError;
  }
  void SetNewPresetName(const std::string& n) override {
    name = n;
    description.clear();
  }
  void ShowDescription(const std::string& n, const std::string& d) override {
    shown = true;
    shownName = n;
    shownDescription = d;
  }
  void HideDescription() override { shown = false; }
  void GridChanged() override { ++gridChanges; }

  int32_t wells = 30;
  CImage preview;
  std::string name = "Preset";
  std::string description;
  int32_t textsError = 0;
  bool shown = false;
  std::string shownName, shownDescription;
  int32_t gridChanges = 0;
};

// Puts the data home of the program's user presets in a private folder for one test.
struct PresetDataHome {
  explicit PresetDataHome(const std::string& path) { setenv("XDG_DATA_HOME", path.c_str(), 1); }
};

inline std::unique_ptr<CBackend> MakePresetBackend(CHeadlessBackend*& out) {
  auto b = std::make_unique<CHeadlessBackend>();
  out = b.get();
  return b;
}

class PresetFilesTest : public ::testing::Test {
 protected:
  PresetFilesTest()
      : home_(data.Path()),
        appl(MakePresetBackend(headless), 1024, 768),
        script(appl.Console(), *headless),
        category(peer, shipped.Path(), UserPresetFolder()) {
    if (!C3dCImageList::Shared()) C3dCImageList::CreateShared();
  }
  ~PresetFilesTest() override {
    category.CloseCategory();
    ElementIds::SetUniqueEntryIds(false);
  }

  // One preset item of a kind, told apart by `tag`: a material's red, a texture's colour map, an
  // object's name. The element lives as long as the test.
  CPresetCategory::Item MakeItem(int32_t kind, int32_t tag) {
    CPresetCategory::Item item;
    const std::string name = "item " + std::to_string(tag);
    if (kind == kPresetMaterial) {
      C3dBaseMaterial* m = C3dBaseMaterial::Create();
      m->ColorChannel(0).value[0] = 0.01f * float(tag);
      m->SetName(name.c_str());
      materials_.emplace_back(m);
      item.material = m;
    } else if (kind == kPresetTexture) {
      C3dTexture* t = C3dTexture::Create();
      t->TextureData().componentCount = 1;
      t->TextureData().colorMap = CTxtColorMap{6, 0, uint32_t(tag), 0x8C8C8C, 0xFFFFFF};
      t->SetName(name.c_str());
      textures_.emplace_back(t);
      item.texture = t;
    } else {
      C3dObject* cube = C3dCube::Create();
      cube->SetName(name.c_str());
      objects_.Add(cube);
      item.object = cube;
    }
    return item;
  }

  // The tag of the index-th preset of the open category, read back as the library reads it.
  int32_t ReadTag(int32_t index) {
    int32_t id = 0;
    const int32_t kind = category.Kind();
    if (kind == kPresetMaterial) {
      std::unique_ptr<C3dBaseMaterial> m(C3dBaseMaterial::Create());
      EXPECT_EQ(category.ReadMaterialPreset(*m, index, id), 0);
      return int32_t(m->ColorChannel(0).value[0] * 100.0f + 0.5f);
    }
    if (kind == kPresetTexture) {
      std::unique_ptr<C3dTexture> t(C3dTexture::Create());
      EXPECT_EQ(category.ReadTexturePreset(*t, index, id), 0);
      return int32_t(t->TextureData().colorMap.colorA);
    }
    CElementTable read;
    EXPECT_EQ(ReadPresetObjects(read, *category.File(), category.IdAt(index), false), 0);
    C3dElement* first = nullptr;
    read.ElementAt(0, first);
    return first ? std::atoi(first->Name() + 5) : -1;
  }

  // The description names of the open category in table order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < category.Count(); ++i) {
      CPresetDescr d;
      category.ReadDescription(category.IdAt(i), d);
      names.push_back(d.Name());
    }
    return names;
  }

  // Adds presets named by `names` (the add preset dialog's texts), tagged 1, 2 ...
  void AddNamed(const std::vector<std::string>& names, int32_t firstTag = 1) {
    int32_t tag = firstTag;
    for (const std::string& n : names) {
      peer.name = n;
      ASSERT_EQ(category.AddPreset(MakeItem(category.Kind(), tag++)), 26) << n;
    }
  }

  QuorlTempDir data;     // the data home: user presets land in tarnvale3d/presets/ below it
  QuorlTempDir shipped;  // the data folder's presets, read only to the program
  PresetDataHome home_;
  CHeadlessBackend* headless = nullptr;
  CMainAppl appl;
  CScriptDriver script;
  RecordingPresetPeer peer;
  CPresetCategory category;

 private:
  std::vector<std::unique_ptr<C3dBaseMaterial>> materials_;
  std::vector<std::unique_ptr<C3dTexture>> textures_;
  CElementTable objects_;
};
