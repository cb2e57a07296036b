/*
 * Lays edit fields over named text elements of a dialog's canvas and ties each pair together.
 * Create adds to fields_ and entries_ in step, and one index addresses both. Keys come back
 * through FieldCallback, which finds the element by the field's window and hands the event to
 * TextFieldKeyDown; Of goes the other way, from an element to its set, through the callback data
 * of the field. DeleteAll breaks the ties before the fields go, and both StartDialog and the
 * destructor run it.
 */
#include "editors/CTextFieldSet.h"

#include <cmath>

#include "app/DialogSetup.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "editors/TextFieldProcedures.h"
#include "quorl/CHoCanvas.h"
#include "quorl/QuorlResults.h"

// Searches under the wanted parent, else under the canvas's root. The out pointer is nulled first
// and set only at the end, so a caller gets either an element with its field attached or null.
int32_t CTextFieldSet::Create(CHoCanvas* canvas, const FieldParms& wanted, CElement** out) {
  if (out) *out = nullptr;
  CElement* element = nullptr;
  CElement* under = wanted.parent ? wanted.parent : canvas ? canvas->Root() : nullptr;
  if (int32_t err = FindAndBindSubElement(under, wanted.name ? wanted.name : "", &element,
                                          TextFieldSetButtonDown, TextFieldPointer, TextFieldKeyDown))
    return err;
  CEditFieldParms parms;
  parms.parent = canvas;
  parms.rect = element->PhLocation();
  parms.maxLength = wanted.numeric ? 32000 : wanted.maxLength;
  parms.ownerWord1 = 0, parms.ownerWord2 = 8;
  parms.alignment = wanted.numeric ? 1 : wanted.alignment;
  parms.multiLine = wanted.multiLine;
  CEditField* field = nullptr;
  if (int32_t err = fields_.Create(parms, &field)) return err;
  try {
    entries_.push_back({element, wanted.noticeClass ? wanted.noticeClass : kTextEditClass, wanted.arrowSteps,
                        wanted.lengthSteps});
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;  // the field stays in the list, attached to nothing
  }
  AttachEditField(element, field);
  // Of recognises a set's field by this callback and takes the set from its data; without it the
  // element would seem to belong to no set.
  field->SetCallback(&CTextFieldSet::FieldCallback, this);
  if (wanted.numeric) {
    field->SetFlags(field->Flags() | CEditField::kNumeric);
    // Replaces the 32000 passed at creation: a numeric field ends with ten characters whatever
    // maxLength the caller gave.
    field->SetMaxLength(10);
  }
  if (out) *out = element;
  return kResultOK;
}

int32_t CTextFieldSet::CreateNumeric(CHoCanvas* canvas, const char* name, CElement** out, CElement* parent) {
  FieldParms parms;
  parms.name = name;
  parms.parent = parent;
  parms.numeric = true;
  return Create(canvas, parms, out);
}

void CTextFieldSet::ShowNumber(CEditField* field, double value) { field->SetNumber(value); }

void CTextFieldSet::ShowNumberIn(const CHoCanvas& canvas, const char* name, double value, bool selectAll) {
  CElement* element = nullptr;
  if (canvas.FindByName(name, &element) != 0) return;
  CEditField* field = ElementEditField(element);
  if (!field) return;
  ShowNumber(field, value);
  if (!selectAll) {
    if (CEditControl* control = field->Window()) control->Invalidate();
    return;
  }
  field->SetSelection(0, CEditField::kSelectAll);
  field->Redraw(true);
}

int32_t CTextFieldSet::StartDialog(CPaletteCanvas& dialog, CResourceEnv* env, const char* canvasName,
                                   uint32_t options) {
  if (!env) return kResultNotValid;
  DeleteAll();
  return StartDialogSetup(dialog, *env, canvasName, options);
}

void CTextFieldSet::DeleteAll() {
  // Each element drops its field before the fields are deleted, or it would keep a dangling
  // pointer. IsValid is asked first, so that an element already gone is not touched.
  for (const Entry& e : entries_)
    if (CElement::IsValid(e.element) && ElementEditField(e.element)) AttachEditField(e.element, nullptr);
  entries_.clear();
  fields_.DeleteAll();
  remembered_ = nullptr;
}

CElement* CTextFieldSet::Element(int32_t index) const {
  return index >= 0 && index < Count() ? entries_[size_t(index)].element : nullptr;
}

int32_t CTextFieldSet::IndexOf(const CElement* element) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (entries_[size_t(i)].element == element) return i;
  return -1;
}

CElement* CTextFieldSet::ElementOf(const CEditField* field) const {
  // The null test on the argument matters: a null field could otherwise equal an empty Field(i)
  // and be answered with an element.
  for (int32_t i = 0; i < Count(); ++i)
    if (field && Field(i) == field) return Element(i);
  return nullptr;
}

const CTextFieldSet::Entry* CTextFieldSet::EntryOf(const CElement* element) const {
  const int32_t i = IndexOf(element);
  return i >= 0 ? &entries_[size_t(i)] : nullptr;
}

const char* CTextFieldSet::NoticeClass(const CElement* element) const {
  const Entry* e = EntryOf(element);
  return e ? e->noticeClass : kTextEditClass;
}

bool CTextFieldSet::StepsArrows(const CElement* element) const {
  const Entry* e = EntryOf(element);
  // An element without an entry still steps when the set has kArrowSteps, while StepsLengths
  // answers false for it.
  return Has(kArrowSteps) && (!e || e->arrowSteps);
}

bool CTextFieldSet::StepsLengths(const CElement* element) const {
  const Entry* e = EntryOf(element);
  return e && e->lengthSteps;
}

void CTextFieldSet::FocusRemembered() {
  CElement* element = remembered_;
  if (!element) element = Element(0);
  CEditField* field = ElementEditField(element);
  if (!field) return;
  // Comes before Focus, so that clearing the focus under this parent cannot take it from the field
  // just chosen.
  DefocusTextEdits(element->Parent());
  field->Focus(true);
  field->SetSelection(0, CEditField::kSelectAll);
}

void CTextFieldSet::Hover(QPoint canvasPoint) {
  CEvent pointer;
  pointer.kind = CEvent::kPointerMove;
  for (int32_t i = 0; i < Count(); ++i) {
    CElement* e = Element(i);
    // Each call gets a fresh target, so what one field's procedure writes there does not reach the
    // next.
    CElement* target = e;
    TextFieldPointer(e, &target, canvasPoint, pointer);
  }
}

CTextFieldSet* CTextFieldSet::Of(const CElement* element) {
  const CEditField* field = ElementEditField(element);
  // CallbackData is an untyped pointer; the cast below holds only for a field whose callback is
  // this class's own.
  if (!field || field->Callback() != &CTextFieldSet::FieldCallback) return nullptr;
  return static_cast<CTextFieldSet*>(field->CallbackData());
}

int32_t CTextFieldSet::FieldCallback(void* data, intptr_t* word, const CReceiverData& receiver) {
  auto* set = static_cast<CTextFieldSet*>(data);
  CElement* element = nullptr;
  for (int32_t i = 0; i < set->Count() && !element; ++i)
    if (set->Field(i) && set->Field(i)->Window() == receiver.window) element = set->Element(i);
  if (!element) return 0;
  const CEvent event = ReceivedKeyEvent(receiver, *word);
  // The procedure may close the dialog, never delete the set: the flag outlives the call.
  set->inFieldKey_ = true;
  CElement* out = element;
  const int32_t answer = TextFieldKeyDown(element, &out, {}, event);
  set->inFieldKey_ = false;
  return answer;
}
