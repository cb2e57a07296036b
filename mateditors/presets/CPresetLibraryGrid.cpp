// The grid of preview wells: filling it from the open category, the selection frames, clicks
// (plain, Shift range, Command toggle, Command+Shift re-capture) and paging.
#include <algorithm>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CharacterSets.h"
#include "editors/CAddPresetDialog.h"
#include "files/documents/CPresetDescr.h"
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

int32_t CPresetLibrary::FillGrid() {
  if (!grid_ || !GridPicture()) return kResultNotValid;
  grid_->Fill(Visible());
  return 0;
}

int32_t CPresetLibrary::LoadWellPreview(int32_t well) {
  // A preset without a preview shows a white well.
  if (grid_ && !grid_->LoadWellPreview(well)) grid_->FillWell(well, 0xFFFFFFFFu);
  return 0;
}

void CPresetLibrary::DrawWellFrame(int32_t well, bool invalidate) {
  if (grid_) grid_->DrawWellFrame(well, invalidate);
}

void CPresetLibrary::UpdateScrollItem() {
  if (grid_) grid_->UpdateScrollItem();
}

void CPresetLibrary::ClearAllMarks() {
  if (grid_) grid_->ClearAllMarks();
}

int32_t CPresetLibrary::ClickGrid(const CElementMessage& message) {
  const CAppl* appl = CAppl::Appl();
  const bool shift = appl && appl->ShiftDown();
  const bool command = appl && appl->CommandDown();
  const bool recapture = !dragging_ && shift && command;
  CommitNameEdit();
  if (!grid_ || !category_) return kResultHandled;
  // The message's second point is the pointer on the canvas.
  const int32_t index = grid_->MarkClick(message.point2, shift, command);
  if (index < 0) return kResultHandled;
  int32_t id = 0;
  const int32_t loaded = LoadPreset(index, recapture, id);
  if (recapture) return id ? Recapture(index, id) : kResultHandled;
  if (loaded != 0) {
    HideDescription();
    return loaded;
  }
  if (dragging_ || kind_ != kPresetMaterial) ShowWellPreview(id);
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

// Shows the stored preview of a preset in the preview area; the live render stops.
void CPresetLibrary::ShowWellPreview(int32_t id) {
  CImage* shown = preview_.Picture();
  if (!shown || !category_->File()) return;
  CImage stored;
  if (ReadPresetPreview(*category_->File(), PresetKindNamesOf(kind_).previewType, id, stored) != 0) return;
  const QRect saved = shown->ActiveArea();
  shown->SetActiveArea(shown->Bounds());
  shown->Resample(stored, 1);
  shown->SetActiveArea(saved);
  preview_.Renderer().Restart(false);
  if (kind_ == kPresetTexture) textureStep_ = 0;
  if (previewImage_) previewImage_->Invalidated();
}

// Command+Shift on a well: the preset keeps its entries but gets the preview shown now and the
// name and description shown now. The new entries are written over the old ones, so a failed
// write leaves the preset as it was.
int32_t CPresetLibrary::Recapture(int32_t index, int32_t id) {
  category_->SetMark(index, 1);
  CAddPresetDialog* dialog = AddDialog();
  if (dialog) {
    const std::string name = nameElement_ ? nameElement_->TxString() : std::string();
    const std::string description = descriptionElement_ ? descriptionElement_->TxString() : std::string();
    dialog->SetTexts(WindowsToMac(name).c_str(), WindowsToMac(description).c_str());
  }
  int32_t result = kResultHandled;
  if (CResourceEnv* file = category_->File())
    if (int32_t err = category_->WritePreviewAndDescription(id, *file, dialog != nullptr)) result = err;
  FillGrid();
  HideDescription();
  return result;
}

int32_t CPresetLibrary::ShowPresetDescription(int32_t id) {
  CPresetDescr record;
  if (!category_ || category_->ReadDescription(id, record) != 0) return kResultNotFound;
  ShowDescription(record.Name(), record.Description());
  return 0;
}

int32_t CPresetLibrary::ScrollGrid(int32_t step, bool animate) {
  if (category_ && grid_) grid_->Scroll(step, animate, Console());
  return kResultHandled;
}

// The upper half of the strip pages up, the lower half down.
int32_t CPresetLibrary::ScrollItemButtonDown(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CPresetLibrary* self = Of(element);
  if (!self || !element->IsShown()) return 0;
  const QRect r = element->PhLocation();
  const int32_t step = where.y < (r.top + r.bottom) / 2 ? -1 : 1;
  return self->ScrollGrid(step, !self->dragging_);
}
