#include "tools/datafiles/ShippedLibrary.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/skypresets/SkyPresetEntries.h"
#include "materials/C3dTexture.h"
#include "objects/C3dSunLight.h"
#include "quorl/CFile.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CElementTable.h"
#include "materials/C3dBaseMaterial.h"
#include "tools/datafiles/ShippedMaterials.h"
#include "tools/datafiles/ShippedObjects.h"
#include "tools/datafiles/ShippedPreviews.h"
#include "tools/datafiles/ShippedSkies.h"
#include "tools/datafiles/ShippedTextures.h"

namespace {

// The file of the sky presets dialog's presets, as its resources name it.
constexpr const char* kSkyPresetsFile = "Sky Presets.sky";

// Stands in for the dialog while presets are added: it hands over the preview just rendered and
// the name and description the user would have typed.
class CShippedPresetPeer : public CPresetFilesPeer {
 public:
  // Has to be called before each add, because the category fetches these values back through the
  // overrides below. They stay set until replaced, so a skipped call would hand over the previous
  // preset's picture and texts.
  void Next(const CImage& preview, const char* name, const char* description) {
    preview_ = preview;
    name_ = name;
    description_ = description;
  }

  int32_t WellCount() const override { return 30; }
  CResourceEnv* DialogResources() override { return nullptr; }
  const CImage* PreviewPicture() override { return &preview_; }
  void BlankPreview() override { preview_.SetIVs(0xFFFFFFFFu); }
  int32_t NewPresetTexts(std::string& name, std::string& description) override {
    name = name_;
    description = description_;
    return kResultOK;
  }
  // Drops the description along with the old name, so a later add needs Next to set both again.
  void SetNewPresetName(const std::string& name) override {
    name_ = name;
    description_.clear();
  }
  void ShowDescription(const std::string&, const std::string&) override {}
  void HideDescription() override {}
  void GridChanged() override {}

 private:
  CImage preview_;
  std::string name_;
  std::string description_;
};

// True means an error, which has then been printed. Callers write `return !Failed(code, what)`
// with a failing code to print the message and return false in one step.
bool Failed(int32_t err, const std::string& what) {
  if (err == kResultOK) return false;
  std::fprintf(stderr, "datafiles: %s failed (%d)\n", what.c_str(), int(err));
  return true;
}

// A category file written afresh: whatever an earlier build left there goes first.
class CFreshCategory {
 public:
  CFreshCategory(const std::string& folder, int32_t kind, const char* fileName)
      : category_(peer_, std::string(), folder), fileName_(fileName) {
    // The error code overload keeps remove from throwing, and a file that is not there is no
    // error. The result of opening is kept in a field, since a constructor cannot return it;
    // callers must ask Opened() before adding anything.
    std::error_code ec;
    std::filesystem::remove(folder + "/" + fileName, ec);
    category_.SetKind(kind);
    openError_ = category_.OpenCategory(fileName, true, CFile::kPermReadWrite);
  }
  // Covers the early returns, where the result of closing is dropped. After a successful Close()
  // it closes a second time, so CloseCategory has to tolerate that.
  ~CFreshCategory() { category_.CloseCategory(); }
  CFreshCategory(const CFreshCategory&) = delete;
  CFreshCategory& operator=(const CFreshCategory&) = delete;

  bool Opened() const { return !Failed(openError_, std::string("opening ") + fileName_); }
  // The item with its preview, name and description, as the add preset dialog's "ok" adds it.
  bool Add(const CPresetCategory::Item& item, const CImage& preview, const char* name,
           const char* description) {
    peer_.Next(preview, name, description);
    // kResultHandled also counts as success here and is mapped to kResultOK before the check.
    const int32_t result = category_.AddPreset(item);
    return !Failed(result == kResultHandled ? kResultOK : result, std::string("adding ") + name);
  }
  bool Close() { return !Failed(category_.CloseCategory(), std::string("saving ") + fileName_); }
  CPresetCategory& Category() { return category_; }
  CShippedPresetPeer& Peer() { return peer_; }

 private:
  // Must stay declared before category_, which receives it on construction: members are built in
  // this order and destroyed in reverse, so the peer outlives the category.
  CShippedPresetPeer peer_;
  CPresetCategory category_;
  // Only the pointer is kept, so the name must live as long as this object.
  const char* fileName_;
  int32_t openError_ = kResultOK;
};

bool WriteTextures(const std::string& folder, CShippedPreviews& previews) {
  for (const TextureCategory& c : ShippedTextureCategories()) {
    CFreshCategory category(folder, kPresetTexture, c.fileName);
    if (!category.Opened()) return false;
    // Owns the textures until the category is closed; `drawn` holds the same pointers in the same
    // order for the renderer.
    std::vector<std::unique_ptr<C3dTexture>> textures;
    std::vector<C3dTexture*> drawn;
    for (const TextureRecipe& recipe : c.presets) {
      textures.emplace_back(MakeTexture(recipe));
      if (!textures.back()) return !Failed(kResultOutOfMemory, recipe.name);
      drawn.push_back(textures.back().get());
    }
    // A whole category is rendered in one call, and the loop below pairs by index: pictures[i]
    // must show drawn[i], made from c.presets[i].
    std::vector<CImage> pictures;
    if (Failed(previews.RenderTextures(drawn, pictures), c.fileName)) return false;
    for (size_t i = 0; i < textures.size(); ++i) {
      const TextureRecipe& recipe = c.presets[i];
      if (!category.Add({.texture = drawn[i]}, pictures[i], recipe.name, recipe.description)) return false;
    }
    if (!category.Close()) return false;
  }
  return true;
}

// The use of a made material that the writer holds, given up when it goes.
struct CMaterialUse {
  // Adds no use of its own; the use dropped at the end is the one that came with the made
  // material.
  explicit CMaterialUse(C3dBaseMaterial* made) : material(made) {}
  ~CMaterialUse() {
    // The material is deleted only when no use is left, so one still held elsewhere survives this
    // writer.
    if (material && material->DropUse() <= 0) delete material;
  }
  CMaterialUse(const CMaterialUse&) = delete;
  CMaterialUse& operator=(const CMaterialUse&) = delete;
  C3dBaseMaterial* material;
};

bool WriteMaterials(const std::string& folder, CShippedPreviews& previews) {
  for (const MaterialCategory& c : ShippedMaterialCategories()) {
    CFreshCategory category(folder, kPresetMaterial, c.fileName);
    if (!category.Opened()) return false;
    for (const MaterialRecipe& recipe : c.presets) {
      // Declared inside the loop, so each material is given up before the next is made, on the
      // failing paths too.
      const CMaterialUse made(MakeMaterial(recipe));
      if (!made.material) return !Failed(kResultOutOfMemory, recipe.name);
      CImage preview;
      if (Failed(previews.RenderMaterial(*made.material, preview), recipe.name) ||
          !category.Add({.material = made.material}, preview, recipe.name, recipe.description))
        return false;
    }
    if (!category.Close()) return false;
  }
  return true;
}

// Adds the object and every member and child it holds, as a document holds them all.
int32_t AddTree(CElementTable& table, C3dObject& object) {
  // The parent goes in before its children, depth first. The first error ends the walk and leaves
  // what was already added in the table.
  if (int32_t err = table.Add(&object)) return err;
  for (uint32_t i = 0; i < object.ChildCount(); ++i)
    if (int32_t err = AddTree(table, *object.Child(i))) return err;
  return kResultOK;
}

bool WriteObjects(const std::string& folder, CShippedPreviews& previews) {
  for (const ObjectCategory& c : ShippedObjectCategories()) {
    CFreshCategory category(folder, kPresetObject, c.fileName);
    if (!category.Opened()) return false;
    for (const ObjectRecipe& recipe : c.presets) {
      C3dObject* object = recipe.make();
      if (!object) return !Failed(kResultOutOfMemory, recipe.name);
      // In a table of their own the objects take their identities, as in a document; the table
      // deletes them all.
      CElementTable document;
      CImage preview;
      // The steps stop at the first failure, but the result is kept rather than returned at once,
      // so that RemoveAll below runs either way. The object has to stay alive until Add has stored
      // it.
      const bool ok = !Failed(AddTree(document, *object), recipe.name) &&
                      !Failed(previews.RenderObject(*object, preview), recipe.name) &&
                      category.Add({.object = object}, preview, recipe.name, recipe.description);
      document.RemoveAll(true, false);
      if (!ok) return false;
    }
    if (!category.Close()) return false;
  }
  return true;
}

// As the sky presets dialog adds the sky it previews: the sky and sun, then the preview and texts.
bool WriteSkies(const std::string& folder, CShippedPreviews& previews) {
  CFreshCategory presets(folder, kPresetSky, kSkyPresetsFile);
  if (!presets.Opened()) return false;
  // Taken only after Opened() has succeeded, because the file pointer is dereferenced here.
  CResourceEnv& file = *presets.Category().File();
  for (const SkyRecipe& recipe : ShippedSkies()) {
    CScratchSkyPreset scratch;
    if (!scratch.IsValid()) return !Failed(kResultOutOfMemory, recipe.name);
    // Defaults come first, so a recipe needs to set only what differs and cannot be overwritten by
    // them.
    scratch.sun->SetDefaults();
    recipe.setup(*scratch.sky, *scratch.sun);
    CImage preview;
    if (Failed(previews.RenderSky(*scratch.sky, *scratch.sun, preview), recipe.name)) return false;
    // What gets stored is the sky and sun held by the previews, not the scratch pair, so RenderSky
    // must have run for this recipe first.
    C3dBaseSky& sky = *previews.PreviewSky();
    presets.Peer().Next(preview, recipe.name, recipe.description);
    // Skies bypass Add: the entries are written straight into the file, then the preview and
    // description are filed under the id of that same sky.
    if (Failed(WriteSkyPresetEntries(sky, *previews.PreviewSun(), file), recipe.name) ||
        Failed(presets.Category().WritePreviewAndDescription(sky.Id(), file, true), recipe.name))
      return false;
  }
  return presets.Close();
}

}  // namespace

int32_t WriteShippedLibrary(const std::string& presetFolder, uint32_t workers) {
  CShippedPreviews previews(workers);
  if (Failed(previews.Build(), "building the preview scenes")) return 1;
  // Each writer runs only if those before it succeeded. The caller learns just 0 or 1; the actual
  // error code appears in the printed message.
  const bool ok = WriteTextures(presetFolder, previews) && WriteMaterials(presetFolder, previews) &&
                  WriteObjects(presetFolder, previews) && WriteSkies(presetFolder, previews);
  return ok ? 0 : 1;
}
