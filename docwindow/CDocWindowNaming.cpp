// Default names of new objects, the standard views' display names and materials drawn from the
// preset categories.

#include "app/CharacterSets.h"
#include "app/FormatNumbers.h"
#include "docwindow/CDocWindow.h"
#include "app/FormatNumbers.h"
#include "files/PresetPaths.h"
#include "files/documents/ElementFactory.h"
#include "materials/C3dCImageList.h"
#include "math/CMath.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"

namespace {

// Gives objects numbered default names, looks up the display names of the standard views and draws
// a random material from a preset category's file. An object's family and kind select an entry,
// which indexes both the text holding the name pattern and the counter supplying the number.
// AssignDefaultName runs that whole path, while FormatObjectName starts from an entry already
// chosen. The material pick shares nothing with the naming, and creates a fresh material when the
// category yields none.
constexpr FourCC kObjectFamily = MakeFourCC("3dob");
// The second flag that marks a mesh as a stone.

struct NameEntry {
  FourCC family, kind;
  int32_t entry;
};

// Family and kind must match together because kinds repeat: cone is entry 7 as an object but 18 as
// a light. Entries 4 and 10 are absent because NameEntryOf picks those from a render flag.
constexpr NameEntry kNameEntries[] = {
    {kObjectFamily, MakeFourCC("cube"), 0},           {kObjectFamily, MakeFourCC("sphr"), 1},
    {kObjectFamily, MakeFourCC("plne"), 2},           {kObjectFamily, MakeFourCC("slab"), 3},
    {kObjectFamily, MakeFourCC("hfld"), 5},           {kObjectFamily, MakeFourCC("symh"), 6},
    {kObjectFamily, MakeFourCC("cone"), 7},           {kObjectFamily, MakeFourCC("toru"), 8},
    {kObjectFamily, MakeFourCC("grou"), 9},           {kObjectFamily, MakeFourCC("pyra"), 11},
    {kObjectFamily, MakeFourCC("cylr"), 12},          {kObjectFamily, MakeFourCC("circ"), 13},
    {kObjectFamily, MakeFourCC("sqre"), 14},          {kObjectFamily, MakeFourCC("path"), 15},
    {C3dLight::kLightFamily, MakeFourCC("cube"), 16}, {C3dLight::kLightFamily, MakeFourCC("sphr"), 17},
    {C3dLight::kLightFamily, MakeFourCC("cone"), 18}, {C3dLight::kLightFamily, MakeFourCC("pyrm"), 19},
    {C3dLight::kLightFamily, MakeFourCC("cyln"), 20},
};

}  // namespace

// Both mesh kinds are settled before the table is searched: 4 with the stone flag, 10 without. An
// answer of -1 means the object has no default name.
int32_t CDocWindow::NameEntryOf(const C3dObject& object) {
  const FourCC family = object.GetFamily(), kind = object.GetKind();
  if (family == kObjectFamily && (kind == MakeFourCC("tmsh") || kind == MakeFourCC("pmsh")))
    return (object.RenderFlags() & C3dObject::kRenderStone) ? 4 : 10;
  for (const NameEntry& e : kNameEntries)
    if (e.family == family && e.kind == kind) return e.entry;
  return -1;
}

int32_t CDocWindow::FormatObjectName(C3dObject* object, int32_t entry) {
  CIxText names(Environment(), "object names");
  if (!names.IsValid() || !object) return 0;
  // The entry indexes the text and the counter array, so it has to lie inside both.
  if (entry < 0 || entry >= names.Count() || entry >= kNameCounters) return 1;
  // The counter moves on before the name is checked, so a taken number is used up too: from 3,
  // this object tries 3 and the next one 4.
  const int32_t number = int32_t(nameCounters_[size_t(entry)]++);
  const std::string name = FormatNumbers(MacToWindows(names.Text(entry)).c_str(), {number});
  C3dElement* found = nullptr;
  // Finding the object itself under this name is no clash, and it simply keeps the name.
  const bool taken =
      model_.Elements().FindNameFrom(name.c_str(), found, false) == kResultOK && found != object;
  if (taken) return object->MakeUniqueName(name.c_str());
  object->SetName(name.c_str());
  return 0;
}

int32_t CDocWindow::AssignDefaultName(C3dObject* object) {
  if (!object || !object->IsValid()) return 1;
  const int32_t entry = NameEntryOf(*object);
  // An object without an entry keeps its present name, which counts as success.
  return entry >= 0 ? FormatObjectName(object, entry) : 0;
}

int32_t CDocWindow::GetStandardCameraName(const C3dObject* camera, std::string& out) {
  // The slot in standard_ is also the index into the special names; the null test keeps a null
  // camera from matching an empty slot.
  for (int32_t i = 0; i < kStandardViews; ++i)
    if (camera && camera == standard_[size_t(i)]) return SpecialObjectName(i, out);
  return kResultNotFound;
}

int32_t CDocWindow::SpecialObjectName(int32_t index, std::string& out) {
  CIxText names(Environment(), "Special object names");
  if (!names.IsValid() || index < 0 || index >= names.Count()) return kResultNotFound;
  out = MacToWindows(names.Text(index));
  return 0;
}

int32_t CDocWindow::PickPresetMaterial(int32_t category, C3dBaseMaterial*& out) {
  out = nullptr;
  if (!categories_ || !categories_->IsValid()) return kResultOutOfMemory;
  std::unique_ptr<CResourceEnv> file;
  std::vector<int32_t> ids;
  if (category >= 0 && category < categories_->Count()) {
    const std::string shipped = DataFolder() + "/" + presetFolder_;
    const std::string path = ResolvePresetFile(shipped, MacToWindows(categories_->Text(category)));
    if (!path.empty()) {
      file = std::make_unique<CResourceEnv>(CFileSp(path), CFile::kPermRead);
      if (file->IsOpen()) ids = file->ResTypeIds("C3dBaseMaterial");
    }
  }
  if (ids.empty()) {
    // A missing or empty category never fails a creation.
    out = C3dBaseMaterial::Create();
    return out ? 0 : kResultOutOfMemory;
  }
  // Unsigned arithmetic keeps the index in range even for a negative random number: -1 becomes
  // 4294967295, which with 10 ids picks 5.
  const uint32_t pick = uint32_t(CMath::random_(CMath::gs())) % uint32_t(ids.size());
  // Ids can only have come from an open file, so file is set from here on. Being declared earlier,
  // it also outlives the buffer and the read scopes that use it.
  CSubscriber buffer{CSuCreation(file.get(), 0)};
  C3dElement* element = nullptr;
  // The material's pictures are the category file's own, shared between its textures as the
  // file shares them; the read as a whole has the file's budget.
  C3dCImageList::FileRead pictures(C3dCImageList::Shared(), file.get());
  CResourceEnv::BudgetedRead budget(*file);
  const int32_t result = ReadElementEntry(*file, buffer, ids[pick], element,
                                          []() -> C3dElement* { return C3dBaseMaterial::Create(); });
  if (result) return result;
  // The downcast relies on the factory passed above, which creates only C3dBaseMaterial.
  out = static_cast<C3dBaseMaterial*>(element);
  return 0;
}
