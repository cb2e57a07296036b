#include "app/widgets/CEditField.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quorl/CAppl.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"

bool IsDeleteOrDecimalKey(int32_t code) { return code == 0x2E || code == 0x6E; }

CEvent ReceivedKeyEvent(const CReceiverData& receiver, intptr_t word) {
  CEvent event = receiver.event ? *receiver.event : CEvent{};
  event.kind = CEvent::kKeyDown;
  if (receiver.message == CEditControl::kCharMessage)
    event.key = 0, event.character = uint32_t(word);
  else
    event.key = int32_t(word), event.character = 0;
  return event;
}

bool CommandModifierDown() {
  const CAppl* appl = CAppl::Appl();
  return appl && (appl->ControlDown() || appl->CommandDown());
}

CEditField::CEditField(const CEditFieldParms& parms) : parms_(parms) {
  // A child control needs its canvas; without one the field stays uncreated.
  if (!parms.parent) return;
  uint32_t style = 0;
  if (parms.multiLine) style |= CEditControl::kMultiLine;
  if (parms.alignment == 1) style |= CEditControl::kAlignCentre;
  if (parms.alignment == 2) style |= CEditControl::kAlignRight;
  control_ = std::make_unique<CEditControl>(parms.parent, parms.rect, style);
  control_->SetHook(this);
  visible_ = true;
}

CEditField::~CEditField() = default;

int32_t CEditField::TextLength() const { return control_ ? control_->TextLength() : 0; }

void CEditField::Enable(bool on) {
  if (control_) control_->Enable(on);
  enabled_ = on;
}

CEditControl* CEditField::Focus(bool on) {
  focused_ = on;
  if (!control_) return nullptr;
  if (on) return control_->SetFocus();
  // A field told to let go must not keep taking keys.
  control_->KillFocus();
  return nullptr;
}

void CEditField::SetSelection(int32_t start, int32_t end) {
  if (control_) control_->SetSel(start, end);
}

double CEditField::ReadNumber() const {
  if (!control_ || control_->TextLength() == 0) return 0.0;
  // A sign or a point alone is no number, as "nan" is none: the fields refuse both alike.
  if (!HoldsNumber()) return std::nan("");
  const std::string text = control_->Text().substr(0, 255);
  return std::strtod(text.c_str(), nullptr);
}

double CEditField::GetNumber() const { return ReadNumber(); }

bool CEditField::HoldsNumber() const {
  if (!control_ || control_->TextLength() == 0) return true;
  const std::string text = control_->Text().substr(0, 255);
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end != text.c_str();
}

const char* CEditField::GetText() {
  text_[0] = 0;
  if (control_) {
    const std::string& t = control_->Text();
    const size_t n = std::min<size_t>(t.size(), sizeof text_ - 1);
    std::memcpy(text_, t.data(), n);
    text_[n] = 0;
  }
  return text_;
}

bool CEditField::SetText(const char* text) {
  if (control_) control_->SetText(text ? text : "");
  takenText_ = text ? text : "";
  return true;
}

void CEditField::NoteTakenText() {
  if (control_) takenText_ = control_->Text();
}

void CEditField::ShowTakenText() {
  const std::string taken = takenText_;
  SetText(taken.c_str());
}

bool CEditField::SetInteger(int32_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld", long(value));
  return SetText(buffer);
}

bool CEditField::SetReal(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", double(value));
  return SetText(buffer);
}

bool CEditField::SetNumber(double value) {
  const double whole = std::round(value);
  if (std::fabs(value - whole) > 0.001) return SetReal(float(value));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole == 0 ? 0.0 : whole);
  return SetText(buffer);
}

bool CEditField::Redraw(bool selectAll) {
  if (!control_) return true;
  if (visible_) {
    control_->Invalidate();
    if (CConsole* console = control_->Console()) console->Update();
  }
  control_->SetSel(selectAll ? 0 : kSelectAll, kSelectAll);
  return true;
}

bool CEditField::StepValue(bool up, double step) {
  if (!(flags_ & kNumeric)) return true;
  SetNumber((HoldsNumber() ? ReadNumber() : 0.0) + (up ? step : -step));
  if (visible_ && control_) control_->Invalidate();
  SetSelection(0, kSelectAll);
  return true;
}

bool CEditField::RejectsKey(int32_t code) const {
  if (CommandModifierDown()) return false;
  if (code == 13 || code == 27) return true;
  if (TextLength() >= parms_.maxLength) {
    int32_t from = 0, to = 0;
    if (control_) control_->GetSel(from, to);
    if (from != to) return false;  // typing replaces the selection
    return !(code == 8 || code == 37 || code == 39);
  }
  if (code >= '0' && code <= '9') return false;
  if ((flags_ & kInteger) && (code == 46 || code == 110)) return true;
  // Typed characters arrive here, not key codes: 'n', '%' and the apostrophe share their codes
  // with the keypad's point and the arrows, and are no part of a number.
  if (flags_ & kNumeric) {
    // An exponent belongs to a real number as typed ("-1e300"); the number is read whole.
    if ((code == 'e' || code == 'E') && !(flags_ & kInteger)) return false;
    switch (code) {
      case 8:
      case 9:
      case ',':
      case '-':
      case '.':
        return false;
      default:
        return true;
    }
  }
  return false;
}

bool CEditField::ClampToRange(int32_t) {
  // A sign typed alone is a number on its way, not one to hold yet.
  if (!visible_ || !(flags_ & kClamp) || !HoldsNumber()) return true;
  const double value = ReadNumber();
  char buffer[64];
  // A value that does not compare (not a number) counts as below the range.
  if (!(value >= minimum_)) {
    std::snprintf(buffer, sizeof buffer, "%f", double(minimum_));
    SetText(buffer);
  } else if (value > maximum_) {
    std::snprintf(buffer, sizeof buffer, "%f", double(maximum_));
    SetText(buffer);
  }
  return true;
}

bool CEditField::HandleCommandKey(int32_t, bool) { return false; }
bool CEditField::HandleClick(QPoint, bool) { return true; }

int32_t CEditField::Call(const CEditControl::Key& key) {
  if (!callback_) return 0;
  intptr_t word = key.code;
  CReceiverData receiver{control_.get(), key.message, key.code, key.event};
  return callback_(callbackData_, &word, receiver);
}

bool CEditField::BeforeKey(CEditControl&, const CEditControl::Key& key, int32_t& answer) {
  if (key.message == CEditControl::kKeyDownMessage) {
    if (key.code == 13 || key.code == 27) {
      // Enter and Esc belong to the canvas, as the characters they are.
      CEvent asCharacter = key.event ? *key.event : CEvent{};
      asCharacter.kind = CEvent::kKeyDown, asCharacter.key = key.code;
      asCharacter.character = uint32_t(key.code);
      answer = parms_.parent ? parms_.parent->HandleKeyDown(asCharacter) : 0;
      return true;
    }
    // Answers are result codes of the loop: a key kept from the control is simply done.
    if (key.code == 9) {
      answer = Call(key);
      return true;
    }
    // The keypad's point is never typed into a whole number: its owner may take it to move on.
    if (key.code == kKeypadDecimal && (flags_ & kInteger) && !CommandModifierDown()) {
      answer = Call(key);
      return true;
    }
    return false;
  }
  // Nor is a typed point: the owner hears of it instead.
  if (key.code == '.' && (flags_ & kInteger) && !CommandModifierDown()) {
    answer = Call(key);
    return true;
  }
  if (RejectsKey(key.code) || key.code == 9) {
    answer = 0;
    return true;
  }
  return false;
}

int32_t CEditField::AfterKey(CEditControl&, const CEditControl::Key& key, bool used) {
  if (!used) return 0;
  const int32_t result = Call(key);
  return key.message == CEditControl::kCharMessage ? result : 0;
}
