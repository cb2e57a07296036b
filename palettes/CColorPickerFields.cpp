// The colour picker's value fields: edit fields over "bar text 0" to "bar text 2", their keys
// (typing, Tab, the arrows' steps) reported as "text edit" messages, and the pointer's shape over
// the field that has the keyboard.
#include "app/Cursors.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "palettes/CColorPicker.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

namespace {
// The edit field's creation words as the picker gives them.
constexpr int32_t kPickerFieldOwnerWord2 = 8;
constexpr int32_t kPickerFieldCentred = 1;
// A typed number far outside 0-255 is still a number the message can carry.
constexpr double kPickerLargestReported = 2.0e9;
constexpr const char* kPickerBarTexts[CColorPicker::kBars] = {"bar text 0", "bar text 1", "bar text 2"};
constexpr const char* kPickerBarImages[CColorPicker::kBars] = {"bar image 0", "bar image 1", "bar image 2"};

int32_t PickerKeyOf(const CEvent& e) { return e.character ? int32_t(e.character) : e.key; }

int32_t PickerTruncated(double value) {
  if (!(value > -kPickerLargestReported)) return -int32_t(kPickerLargestReported);
  if (value > kPickerLargestReported) return int32_t(kPickerLargestReported);
  return int32_t(value);
}
}  // namespace

int32_t CColorPicker::SetUpFields() {
  for (CElement* text : texts_)
    if (CElement::IsValid(text)) AttachEditField(text, nullptr);
  fields_.DeleteAll();  // a set-up tried again starts afresh
  for (int32_t i = 0; i < kBars; ++i) {
    CElement* text = nullptr;
    if (int32_t err =
            FindAndBindElement(this, kPickerBarTexts[i], &text, TextFieldButtonDown, TextHover, ValueKeyDown))
      return err;
    CEditFieldParms parms;
    parms.parent = this;
    parms.rect = text->PhLocation();
    parms.ownerWord2 = kPickerFieldOwnerWord2;
    parms.alignment = kPickerFieldCentred;
    CEditField* field = nullptr;
    if (int32_t err = fields_.Create(parms, &field)) return err;
    field->SetFlags(field->Flags() | CEditField::kNumeric);
    field->SetMaxLength(kFieldCharacters);
    field->SetCallback(&CColorPicker::FieldCallback, this);
    AttachEditField(text, field);
    texts_[size_t(i)] = text;
    CElement* bar = nullptr;
    if (int32_t err = FindAndBindElement(this, kPickerBarImages[i], &bar, BarDrag, nullptr, nullptr))
      return err;
    bars_[size_t(i)] = dynamic_cast<CImElement*>(bar);
    if (!bars_[size_t(i)]) return kResultNotValid;
  }
  remembered_ = texts_[0];
  return kResultOK;
}

void CColorPicker::FocusRemembered() {
  CEditField* field = ElementEditField(remembered_);
  if (!field) return;
  DefocusTextEdits(remembered_->Parent());
  field->Focus(true);
  field->SetSelection(0, CEditField::kSelectAll);
}

int32_t CColorPicker::FieldCallback(void* data, intptr_t* word, const CReceiverData& receiver) {
  auto* picker = static_cast<CColorPicker*>(data);
  CElement* element = nullptr;
  for (int32_t i = 0; i < kBars && !element; ++i)
    if (picker->Field(i) && picker->Field(i)->Window() == receiver.window)
      element = picker->texts_[size_t(i)];
  if (!element) return 0;
  const CEvent event = ReceivedKeyEvent(receiver, *word);
  picker->inFieldKey_ = true;
  CElement* out = element;
  const int32_t answer = ValueKeyDown(element, &out, {}, event);
  picker->inFieldKey_ = false;
  return answer;
}

int32_t CColorPicker::ValueKeyDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  CColorPicker* picker = Of(element);
  CEditField* field = ElementEditField(element);
  if (!picker || !FieldHasFocus(field)) return 0;
  const int32_t key = PickerKeyOf(event);
  // Shift and Alt as the key was typed: a key typed ahead is taken after they were let go.
  const bool shift = event.modifiers & kModShift, alt = event.modifiers & kModOption;
  if (key == kVkTab) {
    if (CEditField* next = FocusTextEditBeside(element->Parent(), shift))
      for (CElement* text : picker->texts_)
        if (ElementEditField(text) == next) picker->remembered_ = text;
    if (out) *out = element;
    return 0;
  }
  // The dialog's buttons take these.
  if (key == kVkReturn || key == kVkEscape) return 0;
  if (event.character == 0 && (event.key == kVkUp || event.key == kVkDown)) {
    const double step = shift ? kShiftStep : alt ? kAltStep : kStep;
    field->StepValue(event.key == kVkUp, step);
  } else {
    // Only what the field's control itself processed was typed into the field.
    if (!picker->inFieldKey_ || field->RejectsKey(key)) return 0;
    if (out) *out = element;
  }
  // A sign typed alone is a number on its way, not one to take (nor to hold to 0 at once).
  if (!field->HoldsNumber()) return 0;
  CElementMessage typed(CElementMessage::kUsed, element->Name().c_str(), kTextEditClass,
                        element->Group().c_str(), 0);
  typed.data[0] = PickerTruncated(field->GetNumber());
  return element->Notification(typed.kind, &typed);
}

int32_t CColorPicker::TextHover(CElement* element, CElement**, QPoint where, const CEvent&) {
  CColorPicker* picker = Of(element);
  if (!picker || !FieldHasFocus(ElementEditField(element))) return 0;
  if (!QContains(element->PhLocation(), where)) {
    if (picker->hovered_ == element) {
      SetCursorKind(kCursorArrow, false);
      picker->hovered_ = nullptr;
      // The keyboard's field is forgotten once the pointer has left it.
      if (picker->remembered_ == element) picker->remembered_ = nullptr;
    }
    return 0;
  }
  if (picker->hovered_ != element) {
    SetCursorKind(kCursorIBeam, false);
    picker->hovered_ = element;
    picker->remembered_ = element;
  }
  return kResultHandled;
}

int32_t CColorPicker::HandlePointer(const CEvent& event) {
  // Every field hears the pointer, so the one it left learns it too.
  const QPoint local = QuorlDesktopToLocal(event.where);
  for (CElement* text : texts_)
    if (text) {
      CElement* out = text;
      TextHover(text, &out, local, event);
    }
  return CPaletteCanvas::HandlePointer(event);
}
