// Editing a preset's name and description in place, the texture preview's options menu and the
// texture preview itself, rendered in short slices between events.
#include <memory>
#include <string>

#include "app/CMenuTable.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/Cursors.h"
#include "editors/CAddPresetDialog.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetNameFields.h"
#include "mateditors/presets/PresetPreview.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImNavigator.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "quorl/CEvent.h"

namespace {
constexpr int32_t kTextureOptionsMenu = 444;
constexpr int32_t kBumpItem = 5;
// Menu 444 lists cube, flat and sphere; the texture's previews number flat 0, cube 1, disc 2.
constexpr int32_t kShapeOfMenuItem[3] = {1, 0, 2};

}  // namespace

int32_t CPresetLibrary::BeginNameEdit(const CElementMessage& m) {
  if (!category_ || category_->ShownId() == 0) return 0;
  CTxElement* clicked = m.NameIs("preset name") ? nameElement_ : descriptionElement_;
  CTxElement* other = clicked == nameElement_ ? descriptionElement_ : nameElement_;
  CEditField* field = PresetFieldOf(clicked);
  if (!clicked || !field || !field->Window()) return 0;
  if (PresetFieldShown(field)) return kResultHandled;
  category_->SetDescriptionEdited(true);
  PutPresetFieldBack(other);
  OpenPresetField(clicked);
  editing_ = field;
  return kResultHandled;
}

void CPresetLibrary::CommitNameEdit() {
  PutPresetFieldBack(nameElement_);
  PutPresetFieldBack(descriptionElement_);
  editing_ = nullptr;
  if (CAddPresetDialog* dialog = AddDialog()) dialog->SetName(nullptr);
  if (category_ && category_->IsOpen() && category_->ShownId() != 0 && category_->DescriptionEdited() &&
      category_->File()) {
    CPresetDescr record;
    record.SetName(WindowsToMac(nameElement_ ? nameElement_->TxString() : std::string()).c_str());
    record.SetDescription(
        WindowsToMac(descriptionElement_ ? descriptionElement_->TxString() : std::string()).c_str());
    record.Write(*category_->File(), PresetKindNamesOf(kind_).descriptionType, category_->ShownId());
    category_->SetDescriptionEdited(false);
    if (kind_ == kPresetTexture) category_->SetTextureMenusStale(true);
  }
  for (CEditField* field : {NameField(), DescriptionField()})
    if (field && field->Window() && field->Window()->HasFocus()) field->Window()->KillFocus();
}

// Tab moves to the other field; Return and Escape are left to the dialog's buttons; other keys
// go to the field being edited.
int32_t CPresetLibrary::PresetFieldKeyDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  CPresetLibrary* self = Of(element);
  CEditField* field = PresetFieldOf(element);
  if (!self || !PresetFieldShown(field) || !field->Window()->HasFocus()) return 0;
  if (out) *out = element;
  if (event.key == kVkReturn || event.key == kVkEscape) return 0;
  if (event.key == kVkTab) {
    CTxElement* other = element == self->nameElement_ ? self->descriptionElement_ : self->nameElement_;
    if (!other) return kResultHandled;
    CElementMessage m(CElementMessage::kUsed, other->Name().c_str(), nullptr, kCanvasName, 0);
    self->BeginNameEdit(m);
    return kResultHandled;
  }
  int32_t answer = 0;
  return field->Window()->HandleKey(event, answer) ? kResultHandled : 0;
}

// The I-beam over a field being edited, the arrow again when the pointer leaves it.
int32_t CPresetLibrary::PresetFieldPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CPresetLibrary* self = Of(element);
  CEditField* field = PresetFieldOf(element);
  if (!self || !field) return 0;
  const QRect r = field->Rect();
  const bool over = PresetFieldShown(field) && field->Window()->HasFocus() && where.x >= r.left &&
                    where.x < r.right && where.y >= r.top && where.y < r.bottom;
  if (over) {
    self->hovered_ = element;
    SetCursorKind(kCursorIBeam, false);
  } else if (self->hovered_ == element) {
    self->hovered_ = nullptr;
    SetCursorKind(kCursorArrow, false);
  }
  return 0;
}

int32_t CPresetLibrary::RunPreviewOptions(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = CMenuTable::Create(Environment(), kTextureOptionsMenu, menu)) return err;
  if (int32_t err = menu->BuildPopup()) return err;
  menu->CheckItem(kBumpItem, bumpPreview_ != 0, nullptr, true);
  for (int32_t item = 1; item <= 3; ++item)
    menu->CheckItem(item, kShapeOfMenuItem[item - 1] == previewShape_, nullptr, true);
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen) || chosen <= 0 || chosen > menu->Count()) return kResultHandled;
  const intptr_t code = menu->Item(chosen - 1).command;
  if (code == MakeFourCC("bump"))
    bumpPreview_ = !bumpPreview_;
  else if (chosen >= 1 && chosen <= 3)
    previewShape_ = kShapeOfMenuItem[chosen - 1];
  RequestTexturePreview(kFineStep);
  return kResultHandled;
}

int32_t CPresetLibrary::RenderTexturePreview() {
  if (previewImage_) previewImage_->SetUserData(kImageSlot, reinterpret_cast<intptr_t>(preview_.Picture()));
  if (textureStep_ == 0 || !texture_) return 0;
  texture_->Prepare(true);
  texture_->Prepare(bumpPreview_ != 0);
  const uint32_t began = QuorlClock::Ticks();
  CAppl* appl = CAppl::Appl();
  while (RenderTexturePreviewSlice() != kResultHandled) {
    if (QuorlClock::Ticks() - began >= kInterruptTestTicks && appl && appl->InterruptionInQueue()) break;
  }
  return 0;
}

int32_t CPresetLibrary::RenderTexturePreviewSlice() {
  CImage* picture = preview_.Picture();
  if (!picture || !picture->IsValid() || !texture_ || textureStep_ == 0) return kResultHandled;
  const int32_t step = textureStep_;
  const uint32_t began = QuorlClock::Ticks();
  CImNavigator navigator(*picture);
  int32_t row = textureRow_;
  for (; row < picture->Height() && QuorlClock::Ticks() - began <= kSliceTicks; row += step)
    texture_->RenderPreview(navigator, row, step, kTexturePreviewWhole, previewShape_);
  if (previewImage_) previewImage_->Invalidated();
  if (row < picture->Height()) {
    textureRow_ = row;
    return 0;
  }
  textureRow_ = 0;
  textureStep_ = step == kCoarseStep ? kFineStep : 0;
  return kResultHandled;
}
