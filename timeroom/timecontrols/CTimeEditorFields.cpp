// The time editor's fields: keys typed into them, the pointer over them, and a typed value held to
// its field's bounds and taken into the time records.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/CElementMessage.h"
#include "app/Cursors.h"
#include "app/TextEditFocus.h"
#include "app/widgets/TypedNumber.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "timeroom/timecontrols/CTimeEditor.h"

namespace {
// Steps of the arrow keys: with Shift, with Alt, else.
constexpr double kLargeStep = 10, kFineStep = 0.1, kStep = 1;

// Tab moves on; so does a point in a field of whole numbers, where it cannot be typed.
bool MovesToNextField(const CEvent& event, const CEditField& field) {
  const bool point = (field.Flags() & CEditField::kInteger) != 0;
  if (event.character != 0) return event.character == '\t' || (point && event.character == '.');
  return event.key == kVkTab || (point && event.key == CEditField::kKeypadDecimal);
}
}  // namespace

int32_t CTimeEditor::FieldCallback(void* data, intptr_t* word, const CReceiverData& receiver) {
  auto* element = static_cast<CElement*>(data);
  if (!CElement::IsValid(element)) return 0;
  CElement* out = element;
  return TimeFieldKeyProc(element, &out, {}, ReceivedKeyEvent(receiver, *word));
}

int32_t CTimeEditor::TimeFieldKeyProc(CElement* element, CElement** out, QPoint, const CEvent& event) {
  CEditField* field = ElementEditField(element);
  CTimeEditor* self = Of(element);
  if (!self || !FieldHasFocus(field)) return 0;
  const int32_t key = event.character ? int32_t(event.character) : event.key;
  // Return and Escape reach the dialog, whose "ok" and "cancel" take them.
  if (key == kVkReturn || key == kVkEscape) return 0;
  // The modifiers as the key was typed: a key typed ahead, or a chord sent at once, is taken
  // after they were let go, when the keys' state no longer shows them.
  const bool shift = event.modifiers & kModShift, alt = event.modifiers & kModOption;
  const bool command = event.modifiers & (kModControl | kModCommand);
  if (MovesToNextField(event, *field)) {
    self->HoldLeftField();
    // Shift+Tab goes back; a point always moves on.
    const bool tab = event.character ? event.character == '\t' : event.key == kVkTab;
    FocusTextEditBeside(self->Root(), shift && tab);
    if (out) *out = element;
    return 0;
  }
  if (event.character == 0 && (event.key == kVkUp || event.key == kVkDown)) {
    field->StepValue(event.key == kVkUp, shift ? kLargeStep : alt ? kFineStep : kStep);
  } else if (!field->HandleCommandKey(key, command) && !field->RejectsKey(key)) {
    field->ClampToRange(key);
    if (out) *out = element;
  }
  CElementMessage notice(CElementMessage::kUsed, element->Name().c_str(), kTextEditClass, kCanvasName, 0);
  notice.data[0] = field->TextLength() > 0 ? 1 : 0;
  self->enteredValue_ = field->GetNumber();
  self->enteredEmpty_ = field->TextLength() == 0;
  self->enteredNumber_ = ReadsAsNumber(field->GetText());
  return element->Notification(notice.kind, &notice);
}

int32_t CTimeEditor::TimeFieldButtonDown(CElement* element, CElement** out, QPoint where,
                                         const CEvent& event) {
  if (CTimeEditor* self = Of(element))
    if (self->FieldElement(self->heldField_) != element) self->HoldLeftField();
  return TextFieldButtonDown(element, out, where, event);
}

void CTimeEditor::HoldLeftField() {
  const int32_t index = heldField_;
  heldField_ = -1;
  if (index < 0) return;
  ShowValue(index, heldValue_);
  QuorlBeep_();
}

int32_t CTimeEditor::TimeFieldPointerProc(CElement* element, CElement**, QPoint where, const CEvent&) {
  CTimeEditor* self = Of(element);
  if (!self || !FieldHasFocus(ElementEditField(element))) return 0;
  if (QContains(element->PhLocation(), where)) {
    if (self->active_ != element) {
      SetCursorKind(kCursorIBeam, false);
      self->active_ = element;
    }
    return kResultHandled;
  }
  if (self->active_ == element) {
    SetCursorKind(kCursorArrow, false);
    self->active_ = nullptr;
  }
  return 0;
}

double CTimeEditor::FieldValue(int32_t index) {
  const TimeRecord& r = index >= kDurHour ? duration_ : ModeRecord();
  switch (index) {
    case kCurHour:
    case kDurHour:
      return r.hours;
    case kCurMinute:
    case kDurMinute:
      return r.minutes;
    case kCurSecond:
    case kDurSecond:
      return r.seconds;
    case kCurFrame:
    case kDurFrame:
      return r.frames;
    case kFps:
      return frameRate_;
    default:
      return r.number;
  }
}

bool CTimeEditor::HoldAtLastFrame(TimeRecord& r, int32_t firstField, int32_t typedField) {
  const int32_t last = LastFrameNumber(frameRate_);
  if (r.number <= last) return false;
  // 99:59:59 and a frame equal to the rate is 100 hours, which Hours cannot show.
  r = FrameToRecord(last, frameRate_);
  const int32_t parts[] = {r.hours, r.minutes, r.seconds, r.frames};
  for (int32_t f = 0; f < 4; ++f)
    if (firstField + f != typedField) ShowValue(firstField + f, parts[f]);
  return true;
}

void CTimeEditor::TakeFieldValue(const char* name) {
  int32_t index = -1;
  for (int32_t i = 0; i < kFieldCount && name; ++i)
    if (std::strcmp(name, kFieldNames[i]) == 0) index = i;
  if (index < 0) return;
  // Text that is no number ("-", a point alone) is not taken: the field keeps what it stood for
  // and shows it again once left. An emptied part of a time counts 0; an emptied rate is none.
  if (!enteredNumber_ && (index == kFps || !enteredEmpty_)) {
    heldField_ = index;
    heldValue_ = FieldValue(index);
    return;
  }
  // The field's bounds: hours, minutes, seconds, frames and frame numbers, the frame rate.
  double low = 0, high = 0;
  switch (index) {
    case kCurHour:
    case kDurHour:
      high = kMaxHours;
      break;
    case kCurMinute:
    case kDurMinute:
      high = kMaxMinutes;
      break;
    case kCurSecond:
    case kDurSecond:
      high = kMaxSeconds;
      break;
    case kCurFrame:
    case kDurFrame:
      // A frame equal to the frame rate is accepted.
      high = std::trunc(frameRate_);
      break;
    case kFps:
      low = kMinFrameRate, high = kMaxFrameRate;
      break;
    default:
      // Every frame the times reach: 99 hours are frame 5346000 at 15 frames a second.
      high = LastFrameNumber(frameRate_);
      break;
  }
  double v = enteredValue_;
  bool corrected = v < low || v > high;
  if (corrected) v = std::clamp(std::trunc(v), low, high);
  const int32_t whole = int32_t(v);
  auto partOf = [](TimeRecord& r, int32_t part) -> int32_t& {
    return part == 0 ? r.hours : part == 1 ? r.minutes : part == 2 ? r.seconds : r.frames;
  };
  switch (index) {
    case kCurHour:
    case kCurMinute:
    case kCurSecond:
    case kCurFrame: {
      TimeRecord& r = ModeRecord();
      partOf(r, index - kCurHour) = whole;
      r.time = RecordSeconds(r, frameRate_);
      r.number = RecordFrame(r, frameRate_);
      if (HoldAtLastFrame(r, kCurHour, index)) {
        corrected = true;
        v = partOf(r, index - kCurHour);
      }
      ShowValue(kCurNumber, r.number);
      break;
    }
    case kCurNumber: {
      TimeRecord& r = ModeRecord();
      r = FrameToRecord(whole, frameRate_);
      for (int32_t f = kCurHour; f < kCurNumber; ++f) ShowValue(f, partOf(r, f - kCurHour));
      break;
    }
    case kFps: {
      frameRate_ = v;
      // Every time keeps its length, counted in the new rate's frames: a passing rate (the "2" of
      // "24") then loses nothing of what the user set.
      for (TimeRecord* r : {&current_, &rangeStart_, &rangeEnd_, &duration_})
        *r = RecountAtRate(r->time, frameRate_);
      ShowRecord(ModeRecord(), kCurHour);
      ShowRecord(duration_, kDurHour);
      break;
    }
    case kDurHour:
    case kDurMinute:
    case kDurSecond:
    case kDurFrame:
      partOf(duration_, index - kDurHour) = whole;
      duration_.time = RecordSeconds(duration_, frameRate_);
      duration_.number = RecordFrame(duration_, frameRate_);
      if (HoldAtLastFrame(duration_, kDurHour, index)) {
        corrected = true;
        v = partOf(duration_, index - kDurHour);
      }
      ShowValue(kDurNumber, duration_.number);
      break;
    default:
      duration_ = FrameToRecord(whole, frameRate_);
      for (int32_t f = kDurHour; f < kDurNumber; ++f) ShowValue(f, partOf(duration_, f - kDurHour));
      break;
  }
  // The text stays as typed while the field has the focus: a value on its way ("1e3" of "1e308")
  // is no value to correct, and a rewritten, selected text would be replaced by the next key.
  if (corrected) {
    heldField_ = index;
    heldValue_ = v;
  } else if (heldField_ == index) {
    heldField_ = -1;
  }
}
