/*
 * Rebuilds the elements of an old document, or the presets of an old material library, from the
 * entries of an open resource file. ReadScene goes through the object and light kinds, then the
 * skies, then links the groups. Each element enters the table through MadeElements, which takes
 * them all out again unless the whole read succeeds. ConvertMaterialLibrary works without the
 * table and writes each converted material straight to the preset file. Both keep a picture-list
 * FileRead in scope while they convert.
 */
#include "files/legacy/CResFileReader.h"

#include <vector>

#include "files/documents/ObjLists.h"
#include "files/legacy/COldDocSettings.h"
#include "files/legacy/COldEntrySource.h"
#include "files/legacy/OldGroupLinks.h"
#include "files/legacy/OldMaterialImport.h"
#include "files/legacy/OldObjectImport.h"
#include "files/legacy/OldSkyImport.h"
#include "files/documents/CDocSettings.h"
#include "files/documents/CPresetDescr.h"
#include "materials/C3dCImageList.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"
#include "scene/animation/ElementIds.h"

namespace {

constexpr const char* kPreviewType = "matprevcimage";

// The elements one read added; on failure they go again, so the table is left as it was.
class MadeElements {
 public:
  explicit MadeElements(CElementTable& table) : table_(table) {}
  // Without Keep, an early return of the read undoes its additions here, newest first.
  ~MadeElements() {
    if (kept_) return;
    for (size_t i = made_.size(); i-- > 0;) table_.Remove(made_[i], true, false);
  }
  // Takes over the element whatever the result: the table has it on success, and it is deleted on
  // failure, so a caller must not touch it after an error.
  int32_t Add(C3dElement* element) {
    if (const int32_t result = table_.Add(element); result != kResultOK) {
      delete element;
      return result;
    }
    made_.push_back(element);
    return kResultOK;
  }
  void Keep() { kept_ = true; }

 private:
  CElementTable& table_;
  std::vector<C3dElement*> made_;
  bool kept_ = false;
};

// Goes through the entries of one kind in the order Ids gives them. The first failure ends the
// read, and a kind without entries is no error.
int32_t ReadKind(COldEntrySource& source, int32_t kind, MadeElements& made) {
  std::vector<uint8_t> entry;
  for (int32_t id : source.Ids(kOldEntryTypes[kind])) {
    if (const int32_t result = source.Get(kOldEntryTypes[kind], id, entry); result != kResultOK)
      return result;
    C3dObject* object = CreateOldObject(kind);
    if (!object) return kResultOutOfMemory;
    if (!object->IsValid()) {
      delete object;
      return kResultOutOfMemory;
    }
    C3dBaseMaterial* material = C3dBaseMaterial::Create();
    if (!material) {
      delete object;
      return kResultOutOfMemory;
    }
    object->SetMaterial(material);
    // Added before it is converted, so a failed conversion needs no delete: `made` already tracks
    // the object. The error paths above this line must delete it themselves.
    if (const int32_t result = made.Add(object); result != kResultOK) return result;
    if (const int32_t result = ConvertOldObject(source, kind, entry, *object); result != kResultOK)
      return result;
    object->SetId(id);
  }
  return kResultOK;
}

int32_t ReadSkies(COldEntrySource& source, MadeElements& made) {
  const std::vector<int32_t> ids = source.Ids(kOldEntryTypes[kOldSkyKind]);
  // Unlike the kinds of ReadKind, the sky has to be present; a document without one is refused and
  // the objects read before it are removed.
  if (ids.empty()) return kResultNotFound;
  std::vector<uint8_t> entry;
  for (int32_t id : ids) {
    if (const int32_t result = source.Get(kOldEntryTypes[kOldSkyKind], id, entry); result != kResultOK)
      return result;
    C3dBaseSky* sky = C3dBaseSky::Create();
    if (!sky) return kResultOutOfMemory;
    if (const int32_t result = made.Add(sky); result != kResultOK) return result;
    if (const int32_t result = ConvertOldSky(source, entry, *sky); result != kResultOK) return result;
  }
  return kResultOK;
}

bool OldSizeFits(int32_t width, int32_t height) {
  // Both sides and their product are limited: 16384 by 6103 is 99,991,552 pixels and fits, while
  // 16384 by 6104 is 100,007,936 and does not, though each side is within range.
  return width >= 1 && height >= 1 && width <= CDocSettings::kMaxSide && height <= CDocSettings::kMaxSide &&
         int64_t(width) * int64_t(height) <= CDocSettings::kMaxPixels;
}

// Copies the entry (type, old id) of the old file to (type, new id) of the new one; a copy that
// fails at any step is left out.
void CopyEntry(CResourceEnv& from, CResourceEnv& to, const char* type, int32_t oldId, int32_t newId) {
  std::vector<uint8_t> bytes;
  if (!from.GetEntryBytes(CResRef(type, oldId), bytes)) return;
  to.PutEntryBytes(CResRef(type, newId), bytes.data(), uint32_t(bytes.size()));
}

}  // namespace

CResFileReader::CResFileReader(CResourceEnv& file, bool merge, CElementTable& table, int32_t option)
    : file_(file), merge_(merge), table_(table), option_(option) {}

bool CResFileReader::HoldsOlderScene(CResourceEnv& file) {
  // The list of objects a document of this version begins with; the previous version had none.
  if (!file.IsOpen() || !file.ResTypeIds(C3dRootObjList().ClassName()).empty()) return false;
  for (int32_t kind = 0; kind < kOldKindCount; ++kind) {
    // The skipped range runs to the sun here but only to the sky in ReadScene: a sun alone does
    // not mark an older scene, yet it is read once the file is taken as one.
    if (kind >= kOldMaterialKind && kind <= kOldSunKind) continue;
    if (!file.ResTypeIds(kOldEntryTypes[kind]).empty()) return true;
  }
  return false;
}

int32_t CResFileReader::ReadScene() {
  if (!file_.IsOpen()) return kResultNotValid;
  COldEntrySource source(file_, C3dCImageList::Shared(), defaultPictureName_);
  // The file's pictures are found by its own ids among those this read loads, never among the
  // open document's.
  C3dCImageList::FileRead pictures(C3dCImageList::Shared(), &file_);
  // Declared after `pictures` and so destroyed before it: on failure the elements leave the table
  // while the picture read is still in scope.
  MadeElements made(table_);
  for (int32_t kind = 0; kind < kOldKindCount; ++kind) {
    // Materials and textures are converted where an element names them, and the skies have their
    // own pass below.
    if (kind >= kOldMaterialKind && kind <= kOldSkyKind) continue;
    if (const int32_t result = ReadKind(source, kind, made); result != kResultOK) return result;
  }
  if (const int32_t result = ReadSkies(source, made); result != kResultOK) return result;
  // Linking waits until every kind is in the table, since a group's members can be of a kind read
  // after it. A failure here still removes everything, as Keep comes later.
  if (const int32_t result = LinkOldGroups(table_); result != kResultOK) return result;
  made.Keep();
  return kResultOK;
}

int32_t CResFileReader::ReadDocSettings(int32_t documentSize[2], int32_t imageSize[2]) {
  if (!file_.IsOpen()) return kResultOutOfRange;
  COldDocSettings settings;
  if (const int32_t result = settings.Read(file_); result != kResultOK) return result;
  // The two sizes are judged separately, each as a pair: with words 0, 600, 800, 600 the document
  // size stays as the caller gave it and the image size becomes 800 by 600.
  if (OldSizeFits(settings.Word(0), settings.Word(1))) {
    documentSize[0] = settings.Word(0);
    documentSize[1] = settings.Word(1);
  }
  if (OldSizeFits(settings.Word(2), settings.Word(3))) {
    imageSize[0] = settings.Word(2);
    imageSize[1] = settings.Word(3);
  }
  return kResultOK;
}

int32_t CResFileReader::ConvertMaterialLibrary(CResourceEnv& presets) {
  if (!presets.IsOpen() || !file_.IsOpen()) return kResultNotValid;
  CSubscriber buffer(CSuCreation(&presets, 0));
  if (!buffer.IsValid()) return kResultNotValid;
  // The library's pictures live with its presets, not with the open document.
  C3dCImageList pictures;
  if (!pictures.IsValid()) return kResultOutOfMemory;
  COldEntrySource source(file_, &pictures, defaultPictureName_);
  C3dCImageList::FileRead read(&pictures, &file_);
  // This setting outlasts the call, so its old value is saved here and put back after the loop.
  // Inside the loop a failure must therefore break, not return.
  const bool wasUnique = ElementIds::UniqueEntryIds();
  ElementIds::SetUniqueEntryIds(true);
  int32_t result = kResultOK;
  for (int32_t id : source.Ids(kOldEntryTypes[kOldMaterialKind])) {
    C3dBaseMaterial* material = C3dBaseMaterial::Create();
    if (!material) {
      result = kResultOutOfMemory;
      break;
    }
    // The conversion's result is not stored in `result`, so a skipped entry does not turn the
    // answer into a failure.
    if (ConvertOldMaterial(source, id, *material) != kResultOK) {
      delete material;  // a broken entry is left out; the others still convert
      continue;
    }
    material->SetId(id);
    result = material->WriteElement(&presets, &buffer);
    // Read after the write, which can give the material another id, and before the delete. The
    // copies below need both ids: the old one to find the entries, the new one to store them.
    const int32_t newId = material->Id();
    delete material;
    // Stops at the first failed write; presets already written stay in the file.
    if (result != kResultOK) break;
    CopyEntry(file_, presets, kPreviewType, id, newId);
    CopyEntry(file_, presets, CPresetDescr::kMaterialType, id, newId);
  }
  ElementIds::SetUniqueEntryIds(wasUnique);
  return result;
}
