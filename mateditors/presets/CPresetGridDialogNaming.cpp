// Editing the shown preset's name and description in place; the texts are written into the
// preset's description when the editing ends.
#include <string>

#include "app/CharacterSets.h"
#include "app/Cursors.h"
#include "app/widgets/CEditField.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetGridDialog.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetNameFields.h"
#include "quorl/CAppl.h"
#include "quorl/CEvent.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

int32_t CPresetGridDialog::BeginNameEdit(const CElementMessage& m) {
  // Only a shown preset has texts to edit.
  if (!category_ || category_->ShownId() == 0) return 0;
  // Any name other than "preset name" counts as the description.
  CTxElement* clicked = m.NameIs("preset name") ? nameElement_ : descriptionElement_;
  CTxElement* other = clicked == nameElement_ ? descriptionElement_ : nameElement_;
  CEditField* field = PresetFieldOf(clicked);
  if (!clicked || !field || !field->Window()) return 0;
  // A field that is already open takes the click itself, together with the Shift state, and is not
  // opened afresh.
  if (PresetFieldShown(field)) {
    const CAppl* appl = CAppl::Appl();
    field->HandleClick(m.point2, appl && appl->ShiftDown());
    return kResultHandled;
  }
  // The mark is set on opening, not on a change of text, so CommitNameEdit writes the texts even
  // if nothing was typed.
  category_->SetDescriptionEdited(true);
  // The other field is closed first, so one text at most is open for editing.
  PutPresetFieldBack(other);
  OpenPresetField(clicked);
  return kResultHandled;
}

int32_t CPresetGridDialog::PrepareTextsWrite() {
  return category_ ? category_->MakeWritable() : kResultNotFound;
}

void CPresetGridDialog::CommitNameEdit() {
  // Both fields are put back before anything is read, because the record below takes its strings
  // from the text elements and not from the fields.
  PutPresetFieldBack(nameElement_);
  PutPresetFieldBack(descriptionElement_);
  for (CEditField* field : {NameField(), DescriptionField()})
    if (field && field->Window() && field->Window()->HasFocus()) field->Window()->KillFocus();
  // The kind hears of the end of editing even when the tests below find nothing to write.
  NameEditEnded();
  if (!category_ || !category_->IsOpen() || category_->ShownId() == 0 || !category_->DescriptionEdited())
    return;
  // The file is looked up after PrepareTextsWrite, since making the category writable comes before
  // any use of its file.
  if (PrepareTextsWrite() != kResultOK || !category_->File()) return;
  // Both texts go into one record, converted to the Mac character set, and replace the description
  // stored under the shown preset's id. The kind receives the write's result, failure included.
  CPresetDescr record;
  record.SetName(WindowsToMac(nameElement_ ? nameElement_->TxString() : std::string()).c_str());
  record.SetDescription(
      WindowsToMac(descriptionElement_ ? descriptionElement_->TxString() : std::string()).c_str());
  TextsWritten(record.Write(*category_->File(), PresetKindNamesOf(category_->Kind()).descriptionType,
                            category_->ShownId()));
}

void CPresetGridDialog::CycleNameFocus(CTxElement* from) {
  CTxElement* other = from == nameElement_ ? descriptionElement_ : nameElement_;
  if (!other) return;
  // The move is made as if the other text had been clicked, so BeginNameEdit closes the field
  // being left and opens the new one.
  CElementMessage m(CElementMessage::kUsed, other->Name().c_str(), nullptr, canvasName_, 0);
  BeginNameEdit(m);
}

// Tab opens the other text; Return and Escape are left to the dialog's buttons; other keys go to
// the field being edited.
int32_t CPresetGridDialog::NameFieldKeyDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  CPresetGridDialog* self = Of(element);
  CEditField* field = PresetFieldOf(element);
  if (!self || !PresetFieldShown(field) || !field->Window()->HasFocus()) return 0;
  if (out) *out = element;
  // Answering 0 leaves the key unhandled, so the handlers bound to "ok" and "cancel" can still get
  // it.
  if (event.key == kVkReturn || event.key == kVkEscape) return 0;
  if (event.key == kVkTab) {
    self->CycleNameFocus(dynamic_cast<CTxElement*>(element));
    return kResultHandled;
  }
  int32_t answer = 0;
  // A key the field does not take is likewise reported as unhandled.
  return field->Window()->HandleKey(event, answer) ? kResultHandled : 0;
}

// The I-beam over a field being edited, the arrow again when the pointer leaves it.
int32_t CPresetGridDialog::NameFieldPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CPresetGridDialog* self = Of(element);
  CEditField* field = PresetFieldOf(element);
  if (!self || !field) return 0;
  const QRect r = field->Rect();
  // The left and top edges count as inside, the right and bottom do not: for a field from 10 to
  // 50, x = 49 is over it and x = 50 is not.
  const bool over = PresetFieldShown(field) && field->Window()->HasFocus() && where.x >= r.left &&
                    where.x < r.right && where.y >= r.top && where.y < r.bottom;
  // The element that set the I-beam is remembered, and no other element restores the arrow. The
  // heartbeat asks about both texts in turn, so without this the description's check would undo
  // the I-beam just set for the name.
  if (over) {
    self->hovered_ = element;
    SetCursorKind(kCursorIBeam, false);
  } else if (self->hovered_ == element) {
    self->hovered_ = nullptr;
    SetCursorKind(kCursorArrow, false);
  }
  return 0;
}
