// Importing presets from other category files, older material libraries and flat files, and
// exporting presets into a category file of their own.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/CharacterSets.h"
#include "app/PaintPump.h"
#include "files/documents/CPresetDescr.h"
#include "files/documents/ObjectPresets.h"
#include "files/documents/SceneDocument.h"
#include "files/documents/SceneFormat.h"
#include "files/legacy/CFlatFileReader.h"
#include "files/legacy/CResFileReader.h"
#include "objects/C3dSunLight.h"
#include "objects/GroupOperations.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "mateditors/presets/PresetEntries.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetScopes.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CIxText.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"
#include "scene/CObjectTable.h"

namespace {

// The size test comes first, as a shorter text would put the start of the comparison before its
// beginning. For "LIB.SHD" and ".shd" it starts at index 3 and matches. The casts to uint8_t
// matter because std::tolower is undefined for negative char values.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - long(end.size()),
                    [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
}

// Reads one element of the source by id with a fresh element of that class.
template <class T>
int32_t ReadFresh(CResourceEnv& source, CSubscriber& buffer, int32_t id,
                  std::unique_ptr<T, void (*)(T*)>& out) {
  // `out` owns the element before it is read, so a failed read still has it deleted by the
  // caller's pointer. The deleter is DeleteElement, not plain delete, and is not called for null.
  T* element = T::Create();
  out = std::unique_ptr<T, void (*)(T*)>(element, [](T* e) { DeleteElement(e); });
  if (!element) return kResultOutOfMemory;
  CResourceEnv::BudgetedRead budget(source);
  return element->ReadElement(&source, &buffer, id);
}

// A resource file of ours that opened as a preset file of the kind, or why it is none. A scene
// document holds objects, materials and textures, but none as a preset with its picture and name:
// taken as presets it gave blank, nameless ones. Any other file of ours (a picture list, another
// kind's presets) holds no preset of the kind and is refused as no preset file of the kind; an
// older library (`anyType`) may carry any type.
int32_t RefuseUnlessPresets(const CResourceEnv& source, int32_t kind, bool anyType = false) {
  // An invalid file that reports no error of its own counts as out of memory, so the refusal is
  // not mistaken for success.
  if (!source.IsValid()) return QuorlError_(source.Error() ? source.Error() : kResultOutOfMemory);
  // Tested before `anyType` is looked at, so a scene document is refused even under the name of an
  // older library.
  if (source.FileType() == SceneDocument::kFileType) return QuorlError_(kResultSceneNotPresets);
  const PresetKindNames& names = PresetKindNamesOf(kind);
  if (!anyType && source.FileType() != names.fileType) return QuorlError_(names.notOfKind);
  return kResultOK;
}

}  // namespace

// Takes the name from the dialog's "names" list and falls back to the built-in one if the entry is
// negative, past the end or without text. A list of 4 texts serves entries 0 to 3; entry 4 gets
// the fallback.
std::string CPresetCategory::DefaultPresetName() const {
  const PresetKindNames& names = PresetKindNamesOf(kind_);
  CIxText list(peer_.DialogResources(), "names");
  if (names.defaultNameEntry >= 0 && list.IsValid() && names.defaultNameEntry < list.Count() &&
      list.Text(names.defaultNameEntry))
    return list.Text(names.defaultNameEntry);
  return names.defaultName;
}

// The table is reloaded before GridChanged, so the grid draws the presets now in the file.
// Importers call this after a failed copy as well, because presets copied before the failure stay
// in the file. They return their own error, since this result is kResultOK in every case.
int32_t CPresetCategory::FinishImport() {
  ReloadPresetTable();
  peer_.HideDescription();
  peer_.GridChanged();
  return kResultOK;
}

int32_t CPresetCategory::Import() {
  if (!file_) return kResultNotFound;
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!appl) return kResultCancelled;
  CFileSp chosen;
  if (int32_t result = appl->GetFile(
          chosen, PresetFileFilter(peer_.DialogResources(), PresetKindNamesOf(kind_).filterList)))
    return result;
  // The windows under the closed dialog show again before the import, which can take long.
  PumpPaintMessages();
  // An error from here goes back as it is, while one from ImportFile is first passed to
  // NoteFailedFile with the chosen path.
  if (int32_t err = MakeWritable()) return err;
  const int32_t err = NoteFailedFile(ImportFile(chosen.PathString()), chosen.PathString(), EFileUse::kImport);
  return err ? err : kResultHandled;
}

// Does the import without the dialog, which is why it checks for an open file and makes it
// writable again itself. The busy pointer and the picture scope last until the importer for the
// kind has returned.
int32_t CPresetCategory::ImportFile(const std::string& path) {
  if (!file_) return kResultNotFound;
  if (int32_t err = MakeWritable()) return err;
  CBusyPointer busy;
  CPresetPictureScope pictures;
  int32_t err = kResultOK;
  if (kind_ == kPresetObject) {
    err = ImportObjectFile(path);
  } else if (kind_ == kPresetTexture) {
    // Set before the import, so the menus count as stale even if it fails after adding some
    // textures.
    textureMenusStale_ = true;
    err = ImportTextureFile(path);
  } else {
    err = ImportMaterialFile(path);
  }
  // A file that is neither ours nor a flat file is said to be no preset file of the kind, not
  // "no document".
  return err == kResultNotResourceFile ? PresetKindNamesOf(kind_).notOfKind : err;
}

// Three ways in: a file that is no resource file is tried as a flat file, a name ending in ".shd"
// in any case goes to the library converter, and the rest is copied preset by preset.
int32_t CPresetCategory::ImportMaterialFile(const std::string& path) {
  CResourceEnv source(CFileSp(path), CFile::kPermRead, CResourceEnv::DefFormat, kPresetCreator,
                      PresetKindNamesOf(kPresetMaterial).fileType);
  // Only this error leads to the flat file reader. Other failures to open stay in `source` and are
  // returned by RefuseUnlessPresets.
  if (!source.IsValid() && source.Error() == kResultNotResourceFile) return ImportFlatMaterials(path);
  const bool older = EndsWithNoCase(path, ".shd");
  if (int32_t err = RefuseUnlessPresets(source, kPresetMaterial, older)) return err;
  const int32_t err = older ? ImportOlderMaterialLibrary(source) : CopyMaterialPresets(source);
  FinishImport();
  return err;
}

// Textures have no flat file form here: kResultNotResourceFile is returned, and ImportFile turns
// it into the message for the kind.
int32_t CPresetCategory::ImportTextureFile(const std::string& path) {
  CResourceEnv source(CFileSp(path), CFile::kPermRead, CResourceEnv::DefFormat, kPresetCreator,
                      PresetKindNamesOf(kPresetTexture).fileType);
  if (int32_t err = RefuseUnlessPresets(source, kPresetTexture)) return err;
  const int32_t err = CopyTexturePresets(source);
  FinishImport();
  return err;
}

// The reader converts straight into the open category file, so what it wrote before an error stays
// there. The scratch table is handed to the reader and dropped with it; nothing is taken from it
// here.
int32_t CPresetCategory::ImportOlderMaterialLibrary(CResourceEnv& source) {
  if (!file_) return kResultNotFound;
  CElementTable scratch;
  CResFileReader reader(source, false, scratch, 0);
  CUniqueEntryIdsOn unique;
  return reader.ConvertMaterialLibrary(*file_);
}

// Each preset passes through a fresh material: read from the source, written to the category file,
// then given its preview and description under the new id. An error stops the loop and keeps the
// presets already copied.
int32_t CPresetCategory::CopyMaterialPresets(CResourceEnv& source) {
  if (!file_) return kResultNotFound;
  // Taken once before the loop, so the whole import goes to one place. With a value of 0 or less
  // the presets stay where the write put them.
  const int32_t insertAt = TakeHighestMark();
  CSubscriber sourceBuffer{CSuCreation(&source, 0)};
  CSubscriber buffer{CSuCreation(file_.get(), 0)};
  if (!sourceBuffer.IsValid() || !buffer.IsValid()) return kResultOutOfMemory;
  C3dCImageList::FileRead pictures(C3dCImageList::Shared(), &source);
  for (int32_t sourceId : source.ResTypeIds(PresetKindNamesOf(kPresetMaterial).presetType)) {
    std::unique_ptr<C3dBaseMaterial, void (*)(C3dBaseMaterial*)> material(nullptr, nullptr);
    if (int32_t err = ReadFresh(source, sourceBuffer, sourceId, material)) return err;
    // The pictures came in with the source file. The shared list gives them ids for the category
    // file before the material is written there, so this has to stay between the read and the
    // write.
    if (C3dCImageList* shared = C3dCImageList::Shared()) shared->AssignImageIds(file_.get());
    {
      CUniqueEntryIdsOn unique;
      if (int32_t err = material->WriteElement(file_.get(), &buffer)) return QuorlError_(err);
    }
    // The id is asked for after the write and can differ from `sourceId`; the preview and
    // description have to follow it.
    if (int32_t err = CopyPreviewAndDescription(source, *file_, sourceId, material->Id())) return err;
    if (insertAt > 0) MovePresetEntry(material->Id(), insertAt);
  }
  return kResultOK;
}

int32_t CPresetCategory::CopyTexturePresets(CResourceEnv& source) {
  if (!file_) return kResultNotFound;
  const PresetKindNames& names = PresetKindNamesOf(kPresetTexture);
  const int32_t insertAt = TakeHighestMark();
  CSubscriber sourceBuffer{CSuCreation(&source, 0)};
  CSubscriber buffer{CSuCreation(file_.get(), 0)};
  if (!sourceBuffer.IsValid() || !buffer.IsValid()) return kResultOutOfMemory;
  // Decided once for the whole source. If it holds any description, entries are copied as they
  // are, and a texture lacking one gets none. If it holds none, each texture's own name becomes
  // its description, and no preview is copied.
  const bool described = !source.ResTypeIds(names.descriptionType).empty();
  for (int32_t sourceId : source.ResTypeIds(names.presetType)) {
    std::unique_ptr<C3dTexture, void (*)(C3dTexture*)> texture(nullptr, nullptr);
    if (int32_t err = ReadFresh(source, sourceBuffer, sourceId, texture)) return err;
    {
      CUniqueEntryIdsOn unique;
      if (int32_t err = texture->WriteElement(file_.get(), &buffer)) return QuorlError_(err);
    }
    const int32_t id = texture->Id();
    const int32_t err = described ? CopyPreviewAndDescription(source, *file_, sourceId, id)
                                  : WriteNamedDescription(id, *file_, texture->Name());
    if (err) return err;
    if (insertAt > 0) MovePresetEntry(id, insertAt);
  }
  return kResultOK;
}

// Reads the materials one after another until the reader reports kResultNoMorePresets. Each gets
// the blank preview and the default name, as a flat file is read here for its materials alone.
int32_t CPresetCategory::ImportFlatMaterials(const std::string& path) {
  std::unique_ptr<CFlatFileReader> opened;
  if (int32_t err = CFlatFileReader::Open(path.c_str(), opened)) return err;
  CFlatFileReader& reader = *opened;
  // Only a flat file's presets take the blank preview: any other file leaves it as it was.
  if (int32_t err = reader.CheckFile()) return err;
  // Made before BlankPreview, so that the return below leaves no blanked preview behind.
  CSubscriber buffer{CSuCreation(file_.get(), 0)};
  if (!buffer.IsValid()) return kResultOutOfMemory;
  peer_.BlankPreview();
  // Set once before the loop; WritePreviewAndDescription asks the peer for these texts again for
  // each preset, so they share the name.
  peer_.SetNewPresetName(DefaultPresetName());
  int32_t err = kResultOK;
  for (;;) {
    CFlatObjRecord record;
    const int32_t read = reader.ReadMaterialPreset(record);
    // The normal end, with `err` still kResultOK. Any other non-zero read is kept as the result.
    if (read == kResultNoMorePresets) break;
    if (read) {
      err = read;
      break;
    }
    C3dBaseMaterial* material = record.Material();
    // A record without a material is passed over and the reading goes on.
    if (!material) continue;
    {
      CUniqueEntryIdsOn unique;
      err = material->WriteElement(file_.get(), &buffer);
    }
    if (!err) err = WritePreviewAndDescription(material->Id(), *file_, true);
    if (err) break;
  }
  // Every way out of the loop is a break, so the preview is restored after errors too. A return
  // inside the loop would leave it blank.
  peer_.RestorePreview();
  FinishImport();
  return err;
}

// Reads each preset into a table of its own, finds its top object and writes that under a new id
// in the category file. Files that are no resource files go to ImportFlatObjects.
int32_t CPresetCategory::ImportObjectFile(const std::string& path) {
  if (!file_) return kResultNotFound;
  const PresetKindNames& names = PresetKindNamesOf(kPresetObject);
  CResourceEnv source(CFileSp(path), CFile::kPermRead, CResourceEnv::DefFormat, kPresetCreator,
                      names.fileType);
  if (!source.IsValid() && source.Error() == kResultNotResourceFile) return ImportFlatObjects(path);
  if (int32_t err = RefuseUnlessPresets(source, kPresetObject)) return err;
  const int32_t insertAt = TakeHighestMark();
  std::vector<int32_t> ids = source.ResTypeIds(names.presetType);
  int32_t err = kResultOK;
  // From the last to the first, each inserted at one place: the source's order is kept there.
  for (auto it = ids.rbegin(); it != ids.rend() && err == kResultOK; ++it) {
    CElementTable objects;
    if ((err = ReadPresetObjects(objects, source, *it, false)) || (err = RefreshObjects(objects))) break;
    // The first object of the "3dob" family without a parent stands for the preset. If the table
    // has none, the preset is skipped without an error.
    C3dObject* top = nullptr;
    for (uint32_t i = 0; i < objects.Count() && !top; ++i) {
      C3dElement* element = nullptr;
      objects.ElementAt(i, element);
      auto* object = dynamic_cast<C3dObject*>(element);
      if (object && object->IsFamily(MakeFourCC("3dob")) && !object->Parent()) top = object;
    }
    if (!top) continue;
    // The id is picked in the category file before the write, because the source's id may already
    // be in use there. The preview and description then go under the same id.
    int32_t id = 0;
    PickPresetId(*file_, id);
    if ((err = WritePresetObject(*file_, *top, id))) break;
    if ((err = CopyPreviewAndDescription(source, *file_, *it, id))) break;
    if (insertAt > 0) MovePresetEntry(id, insertAt);
  }
  FinishImport();
  return err;
}

// Reads the flat file as a whole scene, then makes one preset of each object that has no parent. A
// group and a single light outside it thus give two presets, and the group's members none of their
// own.
int32_t CPresetCategory::ImportFlatObjects(const std::string& path) {
  std::unique_ptr<CFlatFileReader> opened;
  if (int32_t err = CFlatFileReader::Open(path.c_str(), opened)) return err;
  CFlatFileReader& reader = *opened;
  CElementTable elements;
  CObjectTable objects;
  if (!objects.IsValid()) return kResultOutOfMemory;
  if (int32_t err = reader.ImportScene(elements, false)) return err;
  peer_.BlankPreview();
  // Whatever ends the loop, the preview renders the shown object again.
  struct Restore {
    CPresetFilesPeer& peer;
    ~Restore() { peer.RestorePreview(); }
  } restore{peer_};
  peer_.SetNewPresetName(DefaultPresetName());
  for (uint32_t i = 0; i < elements.Count(); ++i) {
    C3dElement* element = nullptr;
    elements.ElementAt(i, element);
    auto* object = dynamic_cast<C3dObject*>(element);
    // Sun lights are left out here, before the family test below lets the other lights in.
    if (!object || object->GetKind() == C3dSunLight::kKind) continue;
    if ((object->IsFamily(C3dObject::kFamily) || object->IsFamily(MakeFourCC("lght"))) &&
        !objects.Append(object, 1))
      return kResultOutOfMemory;
  }
  // Has to come before the loop below, where Parent() decides which objects become presets of
  // their own.
  if (int32_t err = ResolveGroupLinks(objects)) return err;
  int32_t err = kResultOK;
  for (uint32_t i = 0; i < objects.Count() && err == kResultOK; ++i) {
    C3dObject* object = objects.At(i);
    if (object->Parent()) continue;
    int32_t id = 0;
    PickPresetId(*file_, id);
    if ((err = WritePresetObject(*file_, *object, id))) break;
    err = WritePreviewAndDescription(id, *file_, true);
  }
  FinishImport();
  return err;
}
