// Exporting presets: the marked ones (or all) copied, entries and all, into a new category file.
#include <functional>
#include <string>
#include <vector>

#include "files/documents/ObjectPresets.h"
#include "files/documents/SceneFormat.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetScopes.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"

int32_t CPresetCategory::Export() {
  return ExportWith([this](const std::string& path) { return ExportTo(path); });
}

// Runs the save dialog and hands the chosen path to `exportTo`, which does the writing. A non-zero
// dialog result goes back unchanged, and success becomes kResultHandled instead of kResultOK.
int32_t CPresetCategory::ExportWith(const std::function<int32_t(const std::string&)>& exportTo) {
  if (!file_ || Count() == 0) return kResultNotFound;
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!appl) return kResultCancelled;
  CFileSp chosen;
  bool exists = false;
  const char* extension = PresetKindNamesOf(kind_).extension;
  if (int32_t result = appl->PutFile(chosen, exists, extension, extension, {})) return result;
  const int32_t err = NoteFailedFile(exportTo(chosen.PathString()), chosen.PathString(), EFileUse::kExport);
  return err ? err : kResultHandled;
}

int32_t CPresetCategory::ExportTo(const std::string& path) {
  if (!file_ || Count() == 0) return kResultNotFound;
  CBusyPointer busy;
  CPresetPictureScope pictures;
  const PresetKindNames& names = PresetKindNamesOf(kind_);
  // Marks decide what goes out, in the category's order: for ids 5, 7, 9 with only the second
  // marked the list is {7}; with no mark at all it is {5, 7, 9}.
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < Count(); ++i)
    if (MarkAt(i) > 0) ids.push_back(IdAt(i));
  if (ids.empty())
    for (int32_t i = 0; i < Count(); ++i) ids.push_back(IdAt(i));

  // The copy is made in memory and written as a whole: a failure leaves any file at `path` alone.
  CResourceEnv target(kPresetCreator, names.fileType);
  CSubscriber source{CSuCreation(file_.get(), 0)};
  CSubscriber buffer{CSuCreation(&target, 0)};
  if (!target.IsValid() || !source.IsValid() || !buffer.IsValid()) return kResultOutOfMemory;
  for (int32_t id : ids) {
    // The id that the preview and description are copied to. It starts as the source id; a
    // material or texture replaces it with the id it carries after its write.
    int32_t written = id;
    int32_t err = kResultOK;
    if (kind_ == kPresetObject) {
      CElementTable objects;
      if ((err = ReadPresetObjects(objects, *file_, id, false)) || (err = RefreshObjects(objects)))
        return err;
      // The preset is written from the first object without a parent. Elements that are no objects
      // fail the cast and are passed over; a preset without such an object is left out together
      // with its preview.
      C3dObject* top = nullptr;
      for (uint32_t i = 0; i < objects.Count() && !top; ++i) {
        C3dElement* element = nullptr;
        objects.ElementAt(i, element);
        auto* object = dynamic_cast<C3dObject*>(element);
        if (object && !object->Parent()) top = object;
      }
      if (!top) continue;
      err = WritePresetObject(target, *top, written);
    } else {
      C3dElement* element = kind_ == kPresetMaterial ? static_cast<C3dElement*>(C3dBaseMaterial::Create())
                                                     : static_cast<C3dElement*>(C3dTexture::Create());
      if (!element) return kResultOutOfMemory;
      {
        C3dCImageList::FileRead read(C3dCImageList::Shared(), file_.get());
        CResourceEnv::BudgetedRead budget(*file_);
        err = element->ReadElement(file_.get(), &source, id);
      }
      if (!err) {
        // The scope covers the write alone, and the id is taken before the element is deleted
        // below.
        CUniqueEntryIdsOn unique;
        err = element->WriteElement(&target, &buffer);
        written = element->Id();
      }
      // Reached after a failed read or write too, since `err` is returned only further down. A
      // return added before this line would leak the element.
      DeleteElement(element);
    }
    if (!err) err = CopyPreviewAndDescription(*file_, target, id, written);
    // One failing preset ends the whole export: SaveAs is not reached, so nothing goes to `path`.
    if (err) return QuorlError_(err);
  }
  if (int32_t err = target.SaveAs(CFileSp(path))) return QuorlError_(err);
  return kResultOK;
}
