#pragma once
// The preset library dialog in the headless program, wired as start-up wires it, with a recorder
// first on the bus. Category files are seeded into the private user preset folder through the
// category operations themselves: each preset told apart by a tag (a material's red in hundredths,
// a texture's first colour, its name "preset <tag>") and a flat preview of its own colour.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../palettes/PaletteFixture.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "files/PresetPaths.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetKind.h"
#include "materials/C3dTexture.h"
#include "objects/C3dCube.h"
#include "quorl/CImage.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CElementTable.h"

// What a seeding category needs of a dialog: the texts and preview of the preset being added.
class LibrarySeedPeer : public CPresetFilesPeer {
 public:
  int32_t WellCount() const override { return 30; }
  CResourceEnv* DialogResources() override { return nullptr; }
  const CImage* PreviewPicture() override { return &preview; }
  void BlankPreview() override {}
  int32_t NewPresetTexts(std::string& n, std::string& d) override {
    n = name, d = description;
    return 0;
  }
  void SetNewPresetName(const std::string& n) override { name = n; }
  void ShowDescription(const std::string&, const std::string&) override {}
  void HideDescription() override {}
  void GridChanged() override {}

  CImage preview{16, 16};
  std::string name, description;
};

// The colour of a seeded preset's preview.
inline uint32_t LibraryTagColour(int32_t tag) { return 0xFF000000u | uint32_t(tag * 0x030507 % 0xFFFFFF); }

// A material's tag as seeded (its diffuse red in hundredths).
inline int32_t MaterialTag(const C3dBaseMaterial* m) {
  return m ? int32_t(m->ColorChannel(0).value[0] * 100.0f + 0.5f) : -1;
}

class LibraryProgram : public BasicDocProgram<CMatEditorProgramPeers> {
 public:
  LibraryProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      peers.Wire();
    });
  }

  CPresetLibrary* Library() {
    return dynamic_cast<CPresetLibrary*>(appl.Controller().Canvas(kWordPresetLibrary));
  }
  int32_t Level() { return appl.Controller().Function().ModalLevel(); }

  // Writes a category file of the kind into the user's folder, one preset per tag, in order.
  void Seed(int32_t kind, const std::string& file, const std::vector<int32_t>& tags) {
    LibrarySeedPeer peer;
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

  // Where the library will stand and the desktop centre of one of its elements there (the
  // dialog is placed beside the control palette before it shows).
  QPoint DesktopCentre(CPresetLibrary& library, const CElement* e) {
    const QRect r = e->PhLocation();
    return library.LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  QPoint WellCentre(CPresetLibrary& library, int32_t well) {
    return DesktopCentre(library, library.Well(well));
  }
  QPoint ElementCentre(CPresetLibrary& library, const char* name) {
    CElement* e = nullptr;
    library.FindByName(name, &e);
    return e ? DesktopCentre(library, e) : QPoint{-1, -1};
  }
  // The centre of an element of another canvas.
  static QPoint CanvasCentre(CHoCanvas& canvas, const char* name) {
    CElement* e = nullptr;
    if (canvas.FindByName(name, &e) != 0) return {-1, -1};
    const QRect r = e->PhLocation();
    return canvas.LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  std::unique_ptr<PaletteRecorder> recorder;
};

class PresetLibraryTest : public ::testing::Test, public LibraryProgram {};
