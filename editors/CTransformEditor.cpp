/*
 * Keeps nine typed amounts in values_, where one index serves the field's name, its limit and its
 * number. Open resets and shows them and picks the field that starts with the focus. From then on
 * each field notice goes through HandleElementMessage to StoreTypedValue, which holds the number
 * to its group's limit. Only "ok" leads to Apply, and the dialog is closed before it runs, so an
 * error is told afterwards.
 */
#include "editors/CTransformEditor.h"

#include <cmath>
#include <cstring>

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
// The field a group focuses first.
int32_t FirstFieldOf(intptr_t group) {
  if (group == CTransformEditor::kGroupScale) return 6;
  if (group == CTransformEditor::kGroupRotate) return 3;
  return 0;
}

double LimitOf(int32_t index) {
  // Indices 0 to 2 are offsets, 3 to 5 angles and 6 to 8 scales, so rotate x (3) is held to 999
  // and scale x (6) to 99999.
  if (index < 3) return CTransformEditor::kOffsetLimit;
  return index < 6 ? CTransformEditor::kRotateLimit : CTransformEditor::kScaleLimit;
}

int32_t IndexOfName(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < CTransformEditor::kValueCount; ++i)
    if (std::strcmp(name, CTransformEditor::kFieldNames[i]) == 0) return i;
  return -1;
}
}  // namespace

CTransformEditor::CTransformEditor(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName),
      fields_(CTextFieldSet::kRememberOnTab | CTextFieldSet::kArrowSteps | CTextFieldSet::kNotify |
              CTextFieldSet::kNotifyLeave) {
  ResetValues();
}

// The base canvas is destroyed after this body, so the fields come off its elements while the
// canvas still stands.
CTransformEditor::~CTransformEditor() { fields_.DeleteAll(); }

int32_t CTransformEditor::SetupFromResource(CResourceEnv* env) {
  if (int32_t err = fields_.StartDialog(*this, env, kCanvasName)) return err;
  for (const char* name : kFieldNames) {
    CElement* element = nullptr;
    // A field that cannot be made leaves its value untyped; the others still work.
    if (fields_.CreateNumeric(this, name, &element) == 0 && !fields_.Remembered() &&
        std::strcmp(name, kFieldNames[0]) == 0)
      fields_.SetRemembered(element);
  }
  return kResultOK;
}

void CTransformEditor::ResetValues() {
  for (int32_t i = 0; i < kValueCount; ++i) values_[size_t(i)] = i < 6 ? 0.0 : 100.0;
}

// The values are shown before FocusRemembered selects the text, so the selection covers the new
// number. If the group's first field could not be made, the field remembered before keeps its
// place.
int32_t CTransformEditor::Open(intptr_t group, CEditedDocument* window) {
  window_ = window;
  CElement* first = nullptr;
  FindByName(kFieldNames[FirstFieldOf(group)], &first);
  if (first && ElementEditField(first)) fields_.SetRemembered(first);
  ResetValues();
  ShowValues();
  fields_.FocusRemembered();
  return kResultOK;
}

void CTransformEditor::ShowValue(int32_t index) {
  CElement* element = nullptr;
  if (FindByName(kFieldNames[index], &element) != 0) return;
  CEditField* field = ElementEditField(element);
  if (!field) return;
  field->SetNumber(values_[size_t(index)]);
}

void CTransformEditor::ShowValues() {
  for (int32_t i = 0; i < kValueCount; ++i) ShowValue(i);
  // ShowValue only sets the number, so one repaint serves all nine fields.
  fields_.RedrawInRect(nullptr);
}

// Typing 1200 into rotate x stores 999 while the field still reads 1200; leaving the field writes
// 999 into it, selects it and beeps.
void CTransformEditor::StoreTypedValue(const char* name, bool left) {
  const int32_t index = IndexOfName(name);
  if (index < 0) return;
  const double limit = LimitOf(index);
  double value = fields_.LastValue();
  // The held value is stored at once, but the text is rewritten only when the field is left:
  // rewritten while typing, the selected limit would be replaced by the next digit typed.
  if ((value > limit || value < -limit) && left) {
    value = value > limit ? limit : -limit;
    // Stored before ShowValue, which takes the number from values_.
    values_[size_t(index)] = value;
    ShowValue(index);
    CElement* element = nullptr;
    FindByName(name, &element);
    if (CEditField* field = ElementEditField(element)) {
      field->SetSelection(0, CEditField::kSelectAll);
      field->Redraw(true);
    }
    QuorlBeep_();
  }
  values_[size_t(index)] = value > limit ? limit : value < -limit ? -limit : value;
}

int32_t CTransformEditor::HandleElementMessage(CElementMessage& message) {
  if (message.kind != CElementMessage::kUsed) return CPaletteCanvas::HandleElementMessage(message);
  // Tested before Visible, since a request to open arrives while the dialog is hidden. The group
  // test tells it from messages of the dialog's own elements.
  if (message.NameIs(kCanvasName) && !message.GroupIs(kCanvasName)) {
    BringUpModal(false);
    return kResultHandled;
  }
  if (!Visible() || !message.GroupIs(kCanvasName)) return 0;
  if (message.className && std::strcmp(message.className, CTextFieldSet::kTextEditClass) == 0) {
    StoreTypedValue(message.elementName, message.data[1] == CTextFieldSet::kFieldLeft);
    return CPaletteCanvas::HandleElementMessage(message);
  }
  if (message.NameIs("cancel")) {
    EndModal();
    return kResultHandled;
  }
  if (message.NameIs("ok")) {
    EndModal();
    if (int32_t err = Apply())
      if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}
