// A click on a well of the library: the preset read into the library's own material or texture
// and shown, or (Command+Shift) re-captured.
#include <algorithm>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CharacterSets.h"
#include "editors/CAddPresetDialog.h"
#include "files/documents/CPresetDescr.h"
#include "files/documents/ObjectPresets.h"
#include "files/documents/SceneFormat.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetPreview.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"

int32_t CPresetLibrary::ShowClickedPreset(int32_t index, bool recapture) {
  int32_t id = 0;
  const int32_t loaded = LoadPreset(index, recapture, id);
  if (recapture) return id ? Recapture(index, id) : kResultHandled;
  if (loaded != 0) {
    HideDescription();
    return loaded;
  }
  // The preview holds the clicked object, so that its options and a camera drag draw what OK
  // adds; until then the stored picture shows.
  if (kind_ == kPresetObject && !dragging_) ShowPresetObject(id);
  // A material's preview renders the material read; the others show the stored picture.
  if ((dragging_ || kind_ != kPresetMaterial) && ShowStoredPreview(id) && kind_ == kPresetTexture)
    textureStep_ = 0;
  category_->SetShownId(id);
  if (ShowPresetDescription(id) != 0) {
    category_->SetDescriptionEdited(false);
    HideDescription();
  }
  return kResultHandled;
}

// Reads the preset into the library's own element (or, for a re-capture and for objects, takes
// its id only).
int32_t CPresetLibrary::LoadPreset(int32_t index, bool recapture, int32_t& id) {
  id = category_->IdAt(index);
  if (kind_ == kPresetObject || recapture) return 0;
  if (kind_ == kPresetMaterial) {
    if (!material_) return kResultOutOfMemory;
    // Read into a material of its own first: a failed read leaves the shown material whole.
    std::unique_ptr<C3dBaseMaterial> read(C3dBaseMaterial::Create());
    if (!read) return kResultOutOfMemory;
    if (int32_t err = category_->ReadMaterialPreset(*read, index, id)) return err;
    if (int32_t err = material_->CopyFrom(*read)) return err;
    return StartMaterialPreview();
  }
  if (!texture_) return kResultOutOfMemory;
  if (int32_t err = category_->ReadTexturePreset(*texture_, index, id)) return err;
  RequestTexturePreview(kFineStep);
  return 0;
}

// Command+Shift on a well: the preset keeps its entries but gets the preview shown now and the
// name and description shown now. The new entries are written over the old ones, so a failed
// write leaves the preset as it was.
int32_t CPresetLibrary::Recapture(int32_t index, int32_t id) {
  if (int32_t err = category_->MakeWritable()) return err;
  category_->SetMark(index, 1);
  CAddPresetDialog* dialog = AddDialog();
  if (dialog) {
    const std::string name = NameElement() ? NameElement()->TxString() : std::string();
    const std::string description = DescriptionElement() ? DescriptionElement()->TxString() : std::string();
    dialog->SetTexts(WindowsToMac(name).c_str(), WindowsToMac(description).c_str());
  }
  int32_t result = kResultHandled;
  if (CResourceEnv* file = category_->File())
    if (int32_t err = category_->WritePreviewAndDescription(id, *file, dialog != nullptr)) result = err;
  FillGrid();
  HideDescription();
  return result;
}

void CPresetLibrary::ShowPresetObject(int32_t id) {
  CElementTable read;
  C3dObject* top = nullptr;
  if (category_->File() && ReadPresetObjects(read, *category_->File(), id, false) == 0 &&
      RefreshObjects(read) == 0)
    for (uint32_t i = 0; i < read.Count() && !top; ++i) {
      C3dElement* element = nullptr;
      read.ElementAt(i, element);
      auto* object = dynamic_cast<C3dObject*>(element);
      if (object && !object->Parent()) top = object;
    }
  // A preset that cannot be read shows no object rather than the selection under its name.
  preview_.ShowCopyOf(top);
  presetInPreview_ = true;
}

int32_t CPresetLibrary::ShowPresetDescription(int32_t id) {
  CPresetDescr record;
  if (!category_ || category_->ReadDescription(id, record) != 0) return kResultNotFound;
  ShowDescription(record.Name(), record.Description());
  return 0;
}
