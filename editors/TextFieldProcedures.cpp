#include "editors/TextFieldProcedures.h"

#include <cmath>
#include <cstring>

#include "app/CElementMessage.h"
#include "app/Cursors.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "editors/CTextFieldSet.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
int32_t KeyOf(const CEvent& e) { return e.character ? int32_t(e.character) : e.key; }

bool IsOffsetName(const char* name) {
  if (!name) return false;
  for (const char* offset : CTextFieldSet::kOffsetNames)
    if (std::strcmp(name, offset) == 0) return true;
  return false;
}

// The element's kind-0 notice of a changed field, or of a field being left: its handler's answer.
int32_t Notify(CTextFieldSet& set, CElement* element, CEditField& field, bool left = false) {
  // A number field's text without a number (a sign typed alone, "nan" pasted) is not taken: the
  // dialog keeps the number it has, and leaving the field shows the text taken last again.
  if ((field.Flags() & CEditField::kNumeric) && std::isnan(field.GetNumber())) {
    if (!left) return 0;
    field.ShowTakenText();
    QuorlBeep_();
  }
  field.NoteTakenText();
  const bool broadcast = set.Has(CTextFieldSet::kNotifyBroadcast);
  if (!set.Has(CTextFieldSet::kKeepNoValue)) set.SetLastValue(field.GetNumber());
  CElementMessage notice(CElementMessage::kUsed, element->Name().c_str(), set.NoticeClass(element),
                         element->Group().c_str(), broadcast ? uint32_t(CElementMessage::kBroadcast) : 0u);
  if (!broadcast) notice.data[0] = field.TextLength() > 0 ? 1 : 0;
  if (left) notice.data[1] = CTextFieldSet::kFieldLeft;
  return element->Notification(notice.kind, &notice);
}

// The set's focused field (other than `staying`) hears it is left.
void NotifyLeft(CTextFieldSet& set, const CEditField* staying) {
  if (!set.Has(CTextFieldSet::kNotify) || !set.Has(CTextFieldSet::kNotifyLeave)) return;
  for (int32_t i = 0; i < set.Count(); ++i) {
    CEditField* field = set.Field(i);
    if (field && field != staying && FieldHasFocus(field)) {
      Notify(set, set.Element(i), *field, true);
      return;
    }
  }
}
}  // namespace

int32_t TextFieldSetButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  CEditField* field = ElementEditField(element);
  if (CTextFieldSet* set = CTextFieldSet::Of(element); set && field && field->Enabled())
    NotifyLeft(*set, field);
  return TextFieldButtonDown(element, out, where, event);
}

double ArrowStep(const char* name, bool shift, bool option, bool command) {
  if (command && IsOffsetName(name)) {
    if (shift) return option ? 2.56 : 10.24;
    return option ? 0.08 : 5.12;
  }
  if (shift) return 10;
  return option ? 0.1 : 1;
}

int32_t TextFieldKeyDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  CEditField* field = ElementEditField(element);
  CTextFieldSet* set = CTextFieldSet::Of(element);
  if (!set || !FieldHasFocus(field)) return 0;
  if (set->Has(CTextFieldSet::kSkipDisabled) && !field->Enabled()) return 0;
  const int32_t key = KeyOf(event);
  // The modifiers as the key was typed: a key typed ahead, or a chord sent at once, is taken
  // after they were let go, when the keys' state no longer shows them.
  const bool shift = event.modifiers & kModShift, option = event.modifiers & kModOption;
  const bool command = event.modifiers & (kModControl | kModCommand);
  if (key == kVkTab) {
    if (!set->Has(CTextFieldSet::kTabStays)) {
      NotifyLeft(*set, nullptr);
      CEditField* next =
          FocusTextEditBeside(element->Parent(), shift, set->Has(CTextFieldSet::kSkipDisabled));
      if (next && set->Has(CTextFieldSet::kRememberOnTab)) set->SetRemembered(set->ElementOf(next));
    }
    if (out) *out = element;
    return 0;
  }
  // The field's control hands these to the dialog, whose buttons take them.
  if (key == kVkReturn || key == kVkEscape) return 0;
  // A number stepped by an arrow is finished, not on its way: it is held at once, as when left.
  const bool stepped = event.character == 0 && (event.key == kVkUp || event.key == kVkDown);
  if (stepped) {
    if (!set->StepsArrows(element)) return 0;
    const bool lengths = set->StepsLengths(element) || IsOffsetName(element->Name().c_str());
    field->StepValue(event.key == kVkUp,
                     ArrowStep(lengths ? CTextFieldSet::kOffsetNames[0] : "", shift, option, command));
  } else {
    // Only what the control itself processed was typed into the field.
    if (!set->InFieldKey()) return 0;
    if (field->HandleCommandKey(key, command) || field->RejectsKey(key)) return 0;
    field->ClampToRange(key);
    if (out) *out = element;
  }
  if (!set->Has(CTextFieldSet::kNotify)) return 0;
  return Notify(*set, element, *field, stepped && set->Has(CTextFieldSet::kNotifyLeave));
}

int32_t TextFieldPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CTextFieldSet* set = CTextFieldSet::Of(element);
  if (!set || !FieldHasFocus(ElementEditField(element))) return 0;
  if (!QContains(element->PhLocation(), where)) {
    if (set->Remembered() == element) {
      SetCursorKind(kCursorArrow, false);
      if (set->Has(CTextFieldSet::kForgetOnLeave)) set->SetRemembered(nullptr);
    }
    return 0;
  }
  if (set->Remembered() != element) {
    SetCursorKind(kCursorIBeam, false);
    set->SetRemembered(element);
  }
  return kResultHandled;
}
