// Adding the item being edited as a preset, and deleting marked presets.
#include <string>

#include "files/documents/ObjectPresets.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "mateditors/presets/PresetEntries.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetScopes.h"
#include "materials/C3dCImageList.h"
#include "materials/C3dTexture.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CResEntry.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "scene/animation/ElementIds.h"

namespace {

// An element without an identity proposes a fresh one; a taken id is redrawn by the write.
void ProposeOwnId(C3dElement& element) {
  if (element.Id() != 0) return;
  // The id is given back at once: it is a proposal for the write, not a reservation.
  const int32_t id = ElementIds::Allocate();
  element.SetId(id);
  ElementIds::Release(id);
}

}  // namespace

// The element is written first, then the preview and description under the same id. Each kind
// takes out its own element entries when the second step fails, and the shared part below removes
// the other two. The grid is changed only after everything has been written.
int32_t CPresetCategory::AddPreset(const Item& item) {
  if (!file_) return kResultFileNotFound;
  if (int32_t err = MakeWritable()) return err;
  // Taken only after MakeWritable, which may replace file_ and destroy the file it held before.
  CResourceEnv& file = *file_;
  const PresetKindNames& names = PresetKindNamesOf(kind_);
  CSubscriber buffer{CSuCreation(&file, 0)};
  if (!buffer.IsValid()) return kResultOutOfMemory;
  int32_t id = 0;
  int32_t err = kResultOK;
  if (kind_ == kPresetMaterial) {
    if (!item.material) return kResultNotHandled;
    if (C3dCImageList* shared = C3dCImageList::Shared()) shared->AssignImageIds(&file);
    ProposeOwnId(*item.material);
    {
      CUniqueEntryIdsOn unique;
      err = item.material->WriteElement(&file, &buffer);
    }
    if (err) return QuorlError_(err);
    // Read after the write, which may have settled on another id than the one proposed.
    id = item.material->Id();
    if ((err = WritePreviewAndDescription(id, file, true))) item.material->DeleteFromFile(&buffer, id);
  } else if (kind_ == kPresetObject) {
    if (!item.object) {
      QuorlBeep_();
      return kResultHandled;
    }
    if (C3dCImageList* shared = C3dCImageList::Shared()) shared->AssignImageIds(&file);
    // An object preset gets its id from the file through PickPresetId, and not from the object's
    // own identity as the other kinds do.
    PickPresetId(file, id);
    if ((err = WritePresetObject(file, *item.object, id))) return QuorlError_(err);
    if ((err = WritePreviewAndDescription(id, file, true))) DeletePresetObjects(file, id);
    shownId_ = 0;
  } else {
    if (!item.texture) return kResultNotHandled;
    // Set before anything is written, so the menus are rebuilt even if a later step fails.
    textureMenusStale_ = true;
    item.texture->Prepare(false);
    ProposeOwnId(*item.texture);
    {
      CUniqueEntryIdsOn unique;
      err = item.texture->WriteElement(&file, &buffer);
    }
    if (err) return QuorlError_(err);
    id = item.texture->Id();
    if ((err = WritePreviewAndDescription(id, file, true))) RemoveElementEntries(file, *item.texture);
  }
  if (err) {
    // No half preset stays: the preview may have been written before the description failed.
    file.RemoveResEntry(CResRef(names.previewType, id));
    file.RemoveResEntry(CResRef(names.descriptionType, id));
    peer_.HideDescription();
    return err;
  }

  ReloadPresetTable();
  // The mark is the place to insert at, so it is read before the marks are cleared. With the mark
  // at 2 and the new record at 6, records 2 to 5 move down one and the new preset takes 2 and the
  // mark. If the move fails, the preset stays where it was written, unmarked.
  const int32_t marked = FirstMarked();
  ClearMarks();
  if (marked >= 0 && MovePresetEntry(id, marked) == kResultOK) SetMark(marked, 1);
  const int32_t wells = peer_.WellCount();
  // Scrolls to the end of the table: 20 presets and 12 wells give 8, so indexes 8 to 19 fill the
  // grid.
  if (Count() > wells) firstShown_ = Count() - wells;
  peer_.GridChanged();
  return kResultHandled;
}

// Needs an open, writable category, which DeleteMarkedPresets sees to before it calls.
int32_t CPresetCategory::DeletePreset(int32_t id) {
  CResourceEnv& file = *file_;
  const PresetKindNames& names = PresetKindNamesOf(kind_);
  CPresetPictureScope pictures;
  CSubscriber buffer{CSuCreation(&file, 0)};
  if (!buffer.IsValid()) return kResultOutOfMemory;
  int32_t err = kResultOK;
  if (kind_ == kPresetMaterial) {
    // An element created just for this call is enough for a material, which is deleted by id; a
    // texture has to be read first, because its entries are removed from what the loaded element
    // holds.
    C3dBaseMaterial* material = C3dBaseMaterial::Create();
    if (!material) return kResultOutOfMemory;
    err = material->DeleteFromFile(&buffer, id);
    DeleteElement(material);
  } else if (kind_ == kPresetObject) {
    err = DeletePresetObjects(file, id);
    shownId_ = 0;
  } else {
    textureMenusStale_ = true;
    C3dTexture* texture = C3dTexture::Create();
    if (!texture) return kResultOutOfMemory;
    {
      CResourceEnv::BudgetedRead budget(file);
      err = texture->ReadElement(&file, &buffer, id);
    }
    if (err == kResultOK) err = RemoveElementEntries(file, *texture);
    DeleteElement(texture);
  }
  if (err) {
    // A preset that cannot be read still goes, so that no unreadable preset lingers; what it
    // refers to cannot be known and stays.
    file.RemoveResEntry(CResRef(names.presetType, id));
    CResEntry left;
    // The first error counts only if the preset's entry is still there. Once it is gone, the
    // deletion goes on to the preview and description and succeeds.
    if (file.GetResEntry(CResRef(names.presetType, id), left)) return QuorlError_(err);
  }
  file.RemoveResEntry(CResRef(names.previewType, id));
  file.RemoveResEntry(CResRef(names.descriptionType, id));
  return kResultOK;
}

int32_t CPresetCategory::DeleteMarkedPresets() {
  if (!file_) return kResultNotFound;
  if (int32_t err = MakeWritable()) return err;
  CBusyPointer busy;
  int32_t deleted = 0;
  int32_t err = kResultOK;
  // Runs from the end because a deletion moves later presets up: with 2 and 5 marked, 5 goes first
  // and 2 keeps its index.
  for (int32_t i = Count() - 1; i >= 0 && err == kResultOK; --i) {
    if (MarkAt(i) <= 0) continue;
    if ((err = DeletePreset(IdAt(i))) == kResultOK) ++deleted;
  }
  // Also done when an error ended the loop, since the presets deleted before it are gone from the
  // grid.
  if (deleted > 0) {
    // Three deletions take a first shown index of 10 to 7, and one of 2 to -1, which becomes 0.
    if (firstShown_ != 0) firstShown_ -= deleted;
    if (firstShown_ < 0) firstShown_ = 0;
    peer_.HideDescription();
    peer_.GridChanged();
  }
  return err;
}
