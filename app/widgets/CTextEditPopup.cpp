/*
 * Edits one number in a small modal popup on behalf of another element. ShowTextEditPopup finds
 * the popup on the console, binds it to a target element and fills the field. Each key then goes
 * through TextEditFieldKey, which stores the parsed number and notifies, and HandleElementMessage
 * copies it into the value to send. Return, Tab and reopening the popup send that value to the
 * target, while Escape drops it; Tab also asks for the next field.
 */
#include "app/widgets/CTextEditPopup.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CRunLoop.h"
#include "quorl/QuorlTypes.h"

namespace {
// The popup whose field the element is.
CTextEditPopup* PopupOf(const CElement* element) {
  return element ? dynamic_cast<CTextEditPopup*>(element->Canvas()) : nullptr;
}

// Prefers the typed character and falls back on the key code for keys that give none.
int32_t PopupKeyCode(const CEvent& e) { return e.character ? int32_t(e.character) : e.key; }

// Truncation toward zero held to the 32-bit range (a typed 1e10 must not overflow).
int32_t Truncated(double v) {
  // Only NaN differs from itself, and it becomes 0. Converting NaN or an out-of-range double to an
  // integer directly is undefined behaviour.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// The field's callback: what the control used, as a key for the field element's procedure.
int32_t FieldCallback(void* data, intptr_t* word, const CReceiverData& receiver) {
  const CEvent event = ReceivedKeyEvent(receiver, *word);
  auto* element = static_cast<CElement*>(data);
  CElement* out = element;
  return TextEditFieldKey(element, &out, {}, event);
}
}  // namespace

CTextEditPopup::CTextEditPopup(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {}

CTextEditPopup::~CTextEditPopup() { fields_.DeleteAll(); }

// Searches the Z order from its end, so the last popup in it wins if there are several.
CTextEditPopup* CTextEditPopup::On(const CConsole* console) {
  if (!console) return nullptr;
  const std::vector<CCanvas*>& canvases = console->ZOrder();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (auto* popup = dynamic_cast<CTextEditPopup*>(*it)) return popup;
  return nullptr;
}

double TextEditPopupValue(const CConsole* console) {
  const CTextEditPopup* popup = CTextEditPopup::On(console);
  return popup ? popup->Current() : 0.0;
}

CElement* TextEditPopupTarget(const CConsole* console) {
  const CTextEditPopup* popup = CTextEditPopup::On(console);
  return popup ? popup->Target() : nullptr;
}

// The steps depend on each other: the resource supplies the field element, whose rectangle then
// places the edit field. The first error ends the setup and is returned.
int32_t CTextEditPopup::SetupFromResource(CResourceEnv* env) {
  if (!env) return 13;
  if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  CElement* element = nullptr;
  if (int32_t err = FindAndBindElement(this, kFieldName, &element, TextEditFieldClick, TextEditFieldPointer,
                                       TextEditFieldKey))
    return err;
  CEditFieldParms parms;
  parms.parent = this;
  parms.rect = element->PhLocation();
  parms.maxLength = 32000;
  parms.ownerWord1 = 0, parms.ownerWord2 = 8;
  parms.alignment = 1;
  CEditField* field = nullptr;
  if (int32_t err = fields_.Create(parms, &field)) return err;
  AttachEditField(element, field);
  field->SetCallback(FieldCallback, element);
  field->SetFlags(CEditField::kNumeric);
  // Lowers the limit given at creation to 10 characters.
  field->SetMaxLength(10);
  return kResultOK;
}

int32_t CTextEditPopup::ShowValue(CEditField* field, float value) {
  if (!field) return 1;
  float whole = 0;
  // A fraction of up to 0.001 either way is dropped, so 3.0004 shows as 3 while 2.5 and 2.9995
  // stay real numbers.
  const float fraction = std::modf(value, &whole);
  if (std::fabs(fraction) > 0.001f)
    field->SetReal(value);
  else
    field->SetInteger(Truncated(whole));
  return 0;
}

void ShowTextEditPopup(CElement* element, double value, const char* tag, CPaletteCanvas* owner) {
  CTextEditPopup* popup =
      element && element->Canvas() ? CTextEditPopup::On(element->Canvas()->Console()) : nullptr;
  // Without a popup on the element's console, or if its setup fails, the request is silently
  // dropped.
  if (!popup || popup->EnsureSetUp() != kResultOK) return;
  // Must come before Open, which overwrites the target that the pending value belongs to.
  if (popup->Visible()) popup->Close(true);  // the open edit's value goes to its own element
  popup->Open(element, tag, owner);

  // Centred on the element, then held inside the desktop.
  const QRect r = element->PhLocation();
  const QPoint centre =
      element->Canvas()->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  const int32_t w = popup->Location().Width(), h = popup->Location().Height();
  // An element centred at (10, 300) with a popup of 80 by 24 gives (-30, 288), which is then moved
  // to (0, 288).
  QPoint at{centre.x - w / 2, centre.y - h / 2};
  QRect desktop{0, 0, 1, 1};
  if (CConsole* console = popup->Console()) desktop = console->Image().Bounds();
  if (at.y < desktop.top) at.y = desktop.top;
  if (at.x < desktop.left) at.x = desktop.left;
  if (at.y + h > desktop.bottom) at.y = desktop.bottom - h;
  if (at.x + w > desktop.right) at.x = desktop.right - w;

  CEditField* field = popup->Field();
  CTextEditPopup::ShowValue(field, float(value));
  if (field) {
    field->Focus(true);
    field->SetSelection(0, CEditField::kSelectAll);
  }
  // Sets both the number being edited and the value to send, so accepting without typing returns
  // the original.
  popup->SetCurrent(value);
  popup->SetValue(float(value));
  popup->MoveTo(at.x, at.y);
  popup->BringUpModal(false);
  if (field) {
    field->Focus(true);
    field->SetSelection(0, CEditField::kSelectAll);
  }
  CElementMessage opened(CElementMessage::kUsed, element, CElementMessage::kBroadcast);
  element->Notification(opened.kind, &opened);
}

void CTextEditPopup::Open(CElement* target, const char* tag, CPaletteCanvas* owner) {
  target_ = target;
  owner_ = owner;
  // Clearing the buffer and copying one byte less than its size keeps the tag terminated; a longer
  // tag is cut.
  std::memset(tag_, 0, sizeof tag_);
  if (tag) std::strncpy(tag_, tag, sizeof tag_ - 1);
}

// Sends the value and, if `next` is set, asks for the field after it or, with `back`, the one
// before.
void CTextEditPopup::SendValue(bool next, bool back) {
  // A local copy, because a receiver may call ShowTextEditPopup again and so replace target_
  // during the notification.
  CElement* target = target_;
  if (!CElement::IsValid(target)) return;  // a deleted target receives nothing
  // The points carry whole numbers only: 12.7 goes out as 12 and -3.9 as -3. The full number can
  // be read through TextEditPopupValue.
  const int32_t truncated = Truncated(value_);
  CElementMessage sent(CElementMessage::kUsed, target->Name().c_str(), tag_, kCanvasName, 0);
  sent.point1 = {truncated, truncated};
  target->Notification(sent.kind, &sent);
  // Checked a second time, since handling the value may have deleted the target.
  if (!next || !CElement::IsValid(target)) return;
  // The target travels in a pointer-wide data word; the points stay at (0, 0).
  CElementMessage ask(CElementMessage::kUsed, kNextName, tag_, kCanvasName, 0);
  ask.data[1] = reinterpret_cast<intptr_t>(target);
  ask.data[kNextBackWord] = back ? 1 : 0;
  target->Notification(ask.kind, &ask);
}

// The owner is let go before the value is sent. A receiver may reopen the popup with a new owner,
// and clearing it afterwards would lose that one.
void CTextEditPopup::Close(bool send) {
  EndModal();
  if (owner_) {
    owner_->UpdateIfVisible();
    owner_ = nullptr;
  }
  if (send) SendValue(false);
}

// Ends the edit in the same order as Close, then also asks for the neighbouring field.
void CTextEditPopup::Accept(bool back) {
  EndModal();
  if (owner_) {
    owner_->UpdateIfVisible();
    owner_ = nullptr;
  }
  SendValue(true, back);
}

int32_t CTextEditPopup::HandleKeyDown(const CEvent& event) {
  // Keys are left alone unless this popup is visible and at the current modal level, so a dialog
  // opened above it gets its own.
  if (!Visible() || Level() != Function().ModalLevel()) return 0;
  const int32_t code = PopupKeyCode(event);
  const bool command = event.modifiers & (kModControl | kModCommand);
  if (code == 0x0D) {
    Close(true);
    return kResultHandled;
  }
  // Escape, or Control or Command with N, closes without sending, so the target keeps its old
  // value.
  if (code == 0x1B || (command && (code == 0x6E || event.key == 'N'))) {
    Close(false);
    return kResultHandled;
  }
  if (code == 0x09) {
    // Shift as the key was typed: a chord sent at once is taken after Shift was let go.
    Accept(event.modifiers & kModShift);
    return kResultHandled;
  }
  return CPaletteCanvas::HandleKeyDown(event);
}

int32_t CTextEditPopup::HandleElementMessage(CElementMessage& message) {
  if (message.kind == CElementMessage::kUsed) {
    // A message that names the popup from outside its own group brings it up.
    if (!message.GroupIs(kCanvasName) && message.NameIs(kCanvasName)) {
      BringUpModal(false);
      return kResultHandled;
    }
    // The field's own message makes the typed number the value to send. TextEditFieldKey has to
    // store the number first, because it is read from current_ here and not from the message.
    if (message.GroupIs(kCanvasName) && message.className && std::strcmp(message.className, kFieldName) == 0)
      value_ = float(current_);
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

int32_t TextEditFieldKey(CElement* element, CElement** out, QPoint, const CEvent& event) {
  // The modifiers as the key was typed: a key typed ahead, or a chord sent at once, is taken
  // after they were let go.
  const bool option = event.modifiers & kModOption, shift = event.modifiers & kModShift;
  const bool command = event.modifiers & (kModControl | kModCommand);
  CEditField* field = ElementEditField(element);
  // Without the keyboard focus the field ignores the key and sends no message.
  if (!field || !field->Window() || !field->Window()->HasFocus()) return 0;
  const int32_t code = PopupKeyCode(event);
  if (code == 0x09) {
    if (CTextEditPopup* popup = PopupOf(element)) popup->Accept(shift);
    if (CAppl* a = CAppl::Appl()) a->FlushQueue();
    if (out) *out = element;
    return 0;
  }
  // The arrows step by 1, by 10 with Shift or by 0.1 with Option; Shift wins when both are held.
  if (event.character == 0 && (event.key == kVkUp || event.key == kVkDown)) {
    field->StepValue(event.key == kVkUp, shift ? 10.0 : option ? 0.1 : 1.0);
  } else if (!field->HandleCommandKey(code, command) && !field->RejectsKey(code)) {
    field->ClampToRange(code);
    if (out) *out = element;
  }
  // A sign typed alone is no number yet: the value stays the one before it.
  if (!field->HoldsNumber()) return 0;
  const double number = field->GetNumber();
  if (CTextEditPopup* popup = PopupOf(element)) popup->SetCurrent(number);
  CElementMessage typed(CElementMessage::kUsed, element->Name().c_str(), CTextEditPopup::kFieldName,
                        element->Group().c_str(), CElementMessage::kBroadcast);
  // Only the whole part fits in the data word; the popup holds the number with its fraction.
  typed.data[0] = intptr_t(Truncated(number));
  return element->Notification(typed.kind, &typed);
}

int32_t TextEditFieldClick(CElement* element, CElement** out, QPoint where, const CEvent&) {
  const CAppl* appl = CAppl::Appl();
  if (CEditField* field = ElementEditField(element))
    field->HandleClick(element->ParentToLocal(where), appl && appl->ShiftDown());
  if (out) *out = element;
  return 0;
}

// Sets the cursor only while the field has the focus, then runs the heartbeat of the popup's
// owner.
int32_t TextEditFieldPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CEditField* field = ElementEditField(element);
  if (field && field->Window() && field->Window()->HasFocus())
    SetCursorKind(QContains(element->PhLocation(), where) ? kCursorIBeam : kCursorArrow, false);
  // The owner keeps beating while the modal popup is up: its heartbeat entry, once.
  CRunLoop* loop = CRunLoop::Loop();
  CTextEditPopup* popup = PopupOf(element);
  CPaletteCanvas* owner = popup ? popup->Owner() : nullptr;
  if (owner && loop) {
    const int32_t index = loop->HeartbeatCF().FindMember(owner);
    if (index >= 0) {
      // Copied before the call, so the entry stays usable if the procedure changes the list.
      const CCmFunction::Entry entry = loop->HeartbeatCF().Member(index);
      CCFEntryParms empty;
      entry.proc(entry.data, &empty);
    }
  }
  return 0;
}
