/*
 * Builds a dialog from resources, draws its controls and runs it in a loop of its own until
 * something ends it. Build must succeed before RunModal, and calls the derived dialog's Prepared,
 * which binds controls by name. A press goes from PressControl to Notification, which moves the
 * focus and then calls Pressed; keys go to HandleKeyDown, where the derived dialog's Key comes
 * first. Each control's state lives in its element's value slots, which DrawControl reads.
 * EndModal sets the flag and result that RunModal watches.
 */
#include "app/print/CPrintModalCanvas.h"

#include <algorithm>
#include <climits>

#include "app/ApplResources.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CMessageBox.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr uint32_t kEdge = 0xFF6E7882u, kFace = 0xFFE1E5EAu, kField = 0xFFFFFFFFu, kMark = 0xFF1E2328u,
                   kFocus = 0xFF2F6FB5u;
// Element value slots: 0 the checked state (a field: focused), 1 a field's whole text selected
// (typing replaces it), 3 the control kind.
constexpr int32_t kCheckedSlot = 0, kSelectedSlot = 1, kKindSlot = 3;
constexpr int32_t kBox = 13;            // side of a check box or radio button
constexpr int32_t kFieldTextInset = 4;  // a number field's text stands clear of its frame

int32_t KindOf(const CElement* e) { return int32_t(e->Value(kKindSlot)); }

// Kind 1 is the one kind that CPrintModalCanvas::Notification acts on.
int32_t PressControl(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  return element->Notification(1);
}

int32_t DrawControl(CElement* element, CImage& dest, const QRect& area) {
  CDeviceContext dc(&dest);
  dc.SetClipRect(&area);
  const QRect r = element->PhLocation();
  const bool on = element->Value(kCheckedSlot) != 0;
  // The box is centred on the element's height: with top 100 and height 20 it starts at 100 + (20
  // - 13) / 2 = 103 and ends at 116.
  const QRect box{r.left, r.top + (r.Height() - kBox) / 2, r.left + kBox,
                  r.top + (r.Height() - kBox) / 2 + kBox};
  switch (KindOf(element)) {
    case CPrintModalCanvas::kButton:
      dc.FillRect(r, CDeviceContext::Brush::Solid(kFace));
      dc.FrameRect(r, CDeviceContext::Brush::Solid(kEdge));
      break;
    case CPrintModalCanvas::kCheckBox:
      dc.FillRect(box, CDeviceContext::Brush::Solid(kField));
      dc.FrameRect(box, CDeviceContext::Brush::Solid(kEdge));
      if (on)
        dc.FillRect({box.left + 3, box.top + 3, box.right - 3, box.bottom - 3},
                    CDeviceContext::Brush::Solid(kMark));
      break;
    case CPrintModalCanvas::kRadio:
      dc.SetPen(kEdge);
      dc.SelectBrush(CDeviceContext::Brush::Solid(kField));
      dc.Ellipse(box);
      if (on) {
        dc.SetPen(kMark);
        dc.SelectBrush(CDeviceContext::Brush::Solid(kMark));
        dc.Ellipse({box.left + 4, box.top + 4, box.right - 4, box.bottom - 4});
      }
      break;
    case CPrintModalCanvas::kNumberField:
    case CPrintModalCanvas::kList: {
      const bool focused = on;
      auto* field = dynamic_cast<CTxElement*>(element);
      // An empty field has nothing to highlight and shows just the focus frame.
      if (focused && field && element->Value(kSelectedSlot) != 0 && !field->TxString().empty()) {
        // The selected value, as a text field shows one that typing will replace.
        const QRect inside{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        dc.FillRect(inside, CDeviceContext::Brush::Solid(kFocus));
        CFoStyle style = field->TxStyle();
        style.color = kField;
        // The inset is the one Bind gives the field's own text, so the digits do not shift when
        // they become selected. This draws on the image directly, not through dc, so the clip is
        // passed again.
        style.Draw(dest, field->TxString(), {r.left + kFieldTextInset, r.top, r.right, r.bottom},
                   QIntersect(area, inside));
      }
      dc.FrameRect(r, CDeviceContext::Brush::Solid(focused ? kFocus : kEdge));
      if (focused)
        dc.FrameRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
                     CDeviceContext::Brush::Solid(kFocus));
      break;
    }
    case CPrintModalCanvas::kGroup:
      dc.FrameRect(r, CDeviceContext::Brush::Solid(kEdge));
      break;
    default:
      break;
  }
  return kResultOK;
}

}  // namespace

// The 1 by 1 rectangle only stands in until Build sets the canvas up from the resources.
CPrintModalCanvas::CPrintModalCanvas(const std::string& name, CConsole* console)
    : CHoCanvas(name, {0, 0, 1, 1}, console) {}

int32_t CPrintModalCanvas::Build() {
  if (Root()) return kResultOK;  // built already
  CResourceEnv* env = ApplicationResources();
  if (!env || !IsValid() || SetupFromRes(*env, Name()) != kResultOK) return kResultHandled;
  // In the middle of the console.
  const QRect r = Location();
  // A dialog 300 wide on a console 800 wide goes to x = 250; one larger than the console starts at
  // 0, so its top-left corner stays in view.
  MoveTo(std::max(0, (Console()->Width() - r.Width()) / 2),
         std::max(0, (Console()->Height() - r.Height()) / 2));
  // A plain edge around the whole dialog.
  Root()->SetValue(kKindSlot, kGroup);
  Root()->SetDrawProc(DrawControl);
  return Prepared() == kResultOK ? kResultOK : kResultHandled;
}

CElement* CPrintModalCanvas::Named(const char* name) const {
  CElement* e = nullptr;
  return FindByName(name, &e) == kResultOK ? e : nullptr;
}

// The kind stored here decides how DrawControl paints the element and whether Notification gives
// it the focus. A group is just a frame and gets no press handler.
bool CPrintModalCanvas::Bind(const char* name, Control kind) {
  CElement* e = Named(name);
  if (!e) return false;
  e->SetValue(kKindSlot, kind);
  if (kind != kGroup) e->SetButtonDownProc(PressControl);
  e->SetDrawProc(DrawControl);
  if (kind == kNumberField)
    if (auto* t = dynamic_cast<CTxElement*>(e)) t->SetTxLogicalOrigin(kFieldTextInset, false);
  return true;
}

bool CPrintModalCanvas::Checked(const char* name) const {
  const CElement* e = Named(name);
  return e && e->Value(kCheckedSlot) != 0;
}

void CPrintModalCanvas::SetChecked(const char* name, bool on) {
  if (CElement* e = Named(name)) {
    e->SetValue(kCheckedSlot, on ? 1 : 0);
    e->Invalidated();
  }
}

// Names are compared by content, not by pointer. A name that is not in the group clears every
// button in it.
void CPrintModalCanvas::SelectRadio(const char* name, std::initializer_list<const char*> group) {
  for (const char* g : group) SetChecked(g, std::string(g) == name);
}

std::string CPrintModalCanvas::FieldText(const char* name) const {
  const auto* t = dynamic_cast<const CTxElement*>(Named(name));
  return t ? t->TxString() : std::string();
}

void CPrintModalCanvas::SetFieldText(const char* name, const std::string& text) {
  if (auto* t = dynamic_cast<CTxElement*>(Named(name))) t->SetTxLocalString(text);
}

// For a field the checked slot means focused, so the old field must lose both marks before the new
// one gets them. Null leaves no field focused, and giving the focus to the same field again
// selects its whole value.
void CPrintModalCanvas::SetFocusedField(CTxElement* field) {
  if (focus_) {
    focus_->SetValue(kCheckedSlot, 0);
    focus_->SetValue(kSelectedSlot, 0);
    focus_->Invalidated();
  }
  focus_ = field;
  SelectFieldText();
}

void CPrintModalCanvas::SelectFieldText() {
  if (!focus_) return;
  focus_->SetValue(kCheckedSlot, 1);
  focus_->SetValue(kSelectedSlot, 1);
  focus_->Invalidated();
}

void CPrintModalCanvas::RefuseCopies() {
  std::string text, caption;
  // The built-in English words are used when the resources lack the text.
  if (!ApplicationText("plugin text", 10, text)) text = "Number of copies cannot be less than 1!";
  if (!ApplicationText("plugin text", 11, caption)) caption = "Number of copies error";
  Alert(text, caption);
}

// The caller cannot tell "0" from text that is refused, as both give 0. Leading zeros are allowed:
// "007" gives 7.
int32_t CPrintModalCanvas::ReadUnsigned(const std::string& text) {
  if (text.empty()) return 0;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
    // Checked after each digit, so v is at most INT32_MAX before the next multiplication and the
    // int64 cannot overflow, however long the text. "2147483648" gives 0.
    if (v > INT32_MAX) return 0;
  }
  return int32_t(v);
}

int32_t CPrintModalCanvas::Notification(CElement* element, int32_t kind, void*) {
  if (kind != 1 || !element) return kResultOK;
  // The focus moves before Pressed runs, so the derived dialog already sees the new field.
  if (KindOf(element) == kNumberField) SetFocusedField(dynamic_cast<CTxElement*>(element));
  Pressed(element);
  return kResultOK;
}

int32_t CPrintModalCanvas::HandleKeyDown(const CEvent& event) {
  if (Key(event)) return kResultOK;
  if (event.key == kVkReturn) {
    Confirmed();
  } else if (event.key == kVkEscape) {
    EndModal(kResultCancelled);
  } else if (event.key == kVkTab) {
    // The next number field in the canvas's order (backwards with Shift).
    std::vector<CTxElement*> fields;
    for (int32_t i = 0; i < Elements().Count(); ++i) {
      CElement* e = nullptr;
      Elements().Element(i, &e);
      if (e && KindOf(e) == kNumberField && e->Visible() && e->IsActive())
        if (auto* t = dynamic_cast<CTxElement*>(e)) fields.push_back(t);
    }
    if (!fields.empty()) {
      auto at = std::find(fields.begin(), fields.end(), focus_);
      const size_t n = fields.size();
      // Without a focused field in the list, Tab goes to the first. Of three fields, Shift+Tab
      // from index 0 gives (0 + 2) % 3 = 2; adding n - 1 steps back without taking an unsigned
      // value below zero.
      size_t next = 0;
      if (at != fields.end())
        next = (size_t(at - fields.begin()) + ((event.modifiers & kModShift) ? n - 1 : 1)) % n;
      SetFocusedField(fields[next]);
    }
  } else if (focus_ && (event.modifiers & (kModControl | kModCommand)) && event.key == 'A') {
    SelectFieldText();
  } else if (focus_) {
    // A field whose value shows selected takes what is typed in its place.
    const bool replace = focus_->Value(kSelectedSlot) != 0;
    // Starting from empty text makes the first digit replace a selected value, and makes Backspace
    // clear all of it.
    std::string text = replace ? std::string() : focus_->TxString();
    if (event.key == kVkBack) {
      if (!text.empty()) text.pop_back();
    } else if (event.character >= '0' && event.character <= '9') {
      // A full field keeps its text. A selected value never gets here full, since its text was
      // emptied above.
      if (text.size() >= kFieldDigits) {
        Console()->Backend().Beep();
        return kResultOK;
      }
      text += char(event.character);
    } else {
      // Other keys return before the selected mark is cleared, so the value stays selected.
      return kResultOK;
    }
    focus_->SetValue(kSelectedSlot, 0);
    focus_->SetTxLocalString(text);
    focus_->Invalidated();
  }
  return kResultOK;
}

// Only marks the end: the caller's code still runs to its finish, and RunModal leaves its loop
// when control returns to it.
void CPrintModalCanvas::EndModal(int32_t result) {
  ended_ = true;
  result_ = result;
}

void CPrintModalCanvas::Alert(const std::string& text, const std::string& caption) {
  CMessageBox box(text, Console(), caption);
  box.Run();
  // The refused value shows selected, so that what is typed next replaces it.
  SelectFieldText();
  Invalidate();
}

int32_t CPrintModalCanvas::RunModal() {
  CConsole& c = *Console();
  int32_t answer = 0;
  // Taken before Show, so a scripted run never displays the dialog.
  if (c.Backend().TakeScriptedAnswer(answer)) return Scripted(answer);
  ended_ = false;
  Show();
  ToFront();
  while (!ended_) {
    c.Poll();
    CEvent ev;
    while (!ended_ && c.TakeEvent(CEvent::kAllMask, ev)) {
      if (ev.kind == CEvent::kQuit || ev.kind == CEvent::kTerminate) {
        // Ending the dialog right after posting keeps the inner loop from taking the same event
        // again.
        c.Post(ev);  // the application still quits once the dialog is gone
        EndModal(kResultCancelled);
      } else if (ev.kind == CEvent::kKeyDown) {
        HandleKeyDown(ev);
      } else if (ev.kind == CEvent::kButtonDown && QContains(Location(), ev.where)) {
        // Stored before the press is handled, so that Pressed can ask LastPress where in the
        // element it fell.
        lastPress_ = QuorlDesktopToLocal(ev.where);
        HandleButtonDown(ev);
      } else if (ev.kind == CEvent::kButtonDown) {
        c.Backend().Beep();
      }
    }
    // Without this a headless run whose input is used up would wait forever. Queued events are
    // still handled first.
    if (!ended_ && c.Backend().InputExhausted() && c.QueuedEvents() == 0) EndModal(kResultCancelled);
    c.Update();
    if (!ended_) c.Backend().Idle(10);
  }
  Hide();
  // Draws the console once more with the dialog hidden, before the caller goes on.
  c.Update();
  return result_;
}
