/*
 * Edits a texture name in a field laid over a canvas element, and holds the name to its length
 * before a requester sees it. Keys reach SaveNameFieldKeyDown as the element's key procedure or
 * through NameFieldCallback from the edit control; it notifies the element, and
 * HandleElementMessage checks the text that results. SetupFromResource must make the field before
 * Open has anything to fill or focus. The dialog owns the field, while the element is only
 * attached to it.
 */
#include "editors/CSaveNewTextureDialog.h"

#include <string>

#include "app/ButtonBehaviours.h"
#include "app/Cursors.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "app/CenterOnConsole.h"
#include "quorl/CAppl.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
// A character wins over a key code; the callback below clears one of the two, so that its own word
// is what comes back.
int32_t NameKeyCode(const CEvent& e) { return e.character ? int32_t(e.character) : e.key; }

// What the edit control used, handed to the element's key procedure as a key event.
int32_t NameFieldCallback(void* data, intptr_t* word, const CReceiverData& receiver) {
  CEvent event = receiver.event ? *receiver.event : CEvent{};
  event.kind = CEvent::kKeyDown;
  if (receiver.message == CEditControl::kCharMessage)
    event.key = 0, event.character = uint32_t(*word);
  else
    event.key = int32_t(*word), event.character = 0;
  auto* element = static_cast<CElement*>(data);
  CElement* out = element;
  return SaveNameFieldKeyDown(element, &out, {}, event);
}
}  // namespace

CSaveNewTextureDialog::CSaveNewTextureDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {}

// Detached here, before field_ is destroyed with the members, so the element is not left with a
// deleted field.
CSaveNewTextureDialog::~CSaveNewTextureDialog() { AttachEditField(fieldElement_, nullptr); }

int32_t CSaveNewTextureDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  if (int32_t err = BindElement(this, "save ok", PressButtonDown, nullptr, PressOnReturnKey)) return err;
  if (int32_t err = BindElement(this, "save cancel", PressButtonDown, nullptr, PressOnEscapeKey)) return err;
  CElement* info = nullptr;
  if (int32_t err = FindAndBindElement(this, kInfoName, &info, nullptr, nullptr, nullptr)) return err;
  info_ = dynamic_cast<CTxElement*>(info);
  if (int32_t err = FindAndBindElement(this, kFieldName, &fieldElement_, SaveNameFieldButtonDown,
                                       SaveNameFieldPointer, SaveNameFieldKeyDown))
    return err;
  // The field is made once, over the element's rectangle; later setups attach the same one again.
  if (!field_) {
    CEditFieldParms parms;
    parms.parent = this;
    parms.rect = fieldElement_->PhLocation();
    parms.maxLength = 32000;
    parms.alignment = 1;
    auto field = std::make_unique<CEditField>(parms);
    // field_ is set only after this test, so a failed creation leaves it null and the next setup
    // tries again.
    if (!field->Created()) return kResultOutOfMemory;
    field_ = std::move(field);
  }
  AttachEditField(fieldElement_, field_.get());
  field_->SetCallback(NameFieldCallback, fieldElement_);
  // Replaces the 32000 given at creation. As 64 exceeds kMaxNameLength, an over-long name can be
  // typed, and HandleElementMessage does the cutting.
  field_->SetMaxLength(kTypedLimit);
  field_->Focus(true);
  field_->SetSelection(0, CEditField::kSelectAll);
  return kResultOK;
}

int32_t CSaveNewTextureDialog::SetInfoText(int32_t index) {
  SetElementTextIndex(info_, index, true, 1);
  return 0;
}

int32_t CSaveNewTextureDialog::Open(const char* name) {
  if (field_ && name) field_->SetText(name);
  BringUpModal(false);
  if (field_) {
    field_->Focus(true);
    field_->SetSelection(0, CEditField::kSelectAll);
  }
  return 0;
}

int32_t CSaveNewTextureDialog::HandleElementMessage(CElementMessage& message) {
  // A message under the field's name is checked whatever its kind. A text of 40 bytes is cut to
  // its first 31 and the message ends here; 1 to 31 bytes pass unchanged to the base class.
  if (Visible() && field_ && message.NameIs(kFieldName) && message.GroupIs(kCanvasName)) {
    const std::string text = field_->GetText();
    if (text.empty()) return kResultHandled;
    if (int32_t(text.size()) > kMaxNameLength) {
      field_->SetText(text.substr(0, size_t(kMaxNameLength)).c_str());
      field_->Redraw(false);
      QuorlBeep_();
      return kResultHandled;
    }
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

int32_t SaveNameFieldButtonDown(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CEditField* field = ElementEditField(element);
  if (!field) return 0;
  if (!FieldHasFocus(field)) field->Focus(true);
  const CAppl* appl = CAppl::Appl();
  field->HandleClick(element->ParentToLocal(where), appl && appl->ShiftDown());
  return 0;
}

int32_t SaveNameFieldPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  if (FieldHasFocus(ElementEditField(element)))
    SetCursorKind(QContains(element->PhLocation(), where) ? kCursorIBeam : kCursorArrow, false);
  return 0;
}

int32_t SaveNameFieldKeyDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  CEditField* field = ElementEditField(element);
  if (!FieldHasFocus(field)) return 0;
  const int32_t code = NameKeyCode(event);
  // Tab ends here as handled, so it sends no change message.
  if (code == 0x09) {
    if (out) *out = element;
    return kResultHandled;
  }
  // Return and Esc are the buttons'.
  if (code == 0x0D || code == 0x1B) return 0;
  // Command keys and rejected keys skip ClampToRange, yet the change message below goes out for
  // them too.
  if (!field->HandleCommandKey(code, CommandModifierDown()) && !field->RejectsKey(code)) {
    field->ClampToRange(code);
    if (out) *out = element;
  }
  CElementMessage changed(CElementMessage::kUsed, element, 0);
  changed.data[0] = field->TextLength() > 0 ? 1 : 0;
  return element->Notification(changed.kind, &changed);
}
