/*
 * Draws the marks of checks and radios and follows the mouse through a press. The look itself
 * holds the value, read back from opacity and picture index. A check only previews its toggle and
 * takes its old look again before its message goes out, so the receiver still finds the old value
 * showing. A radio changes first and is announced afterwards.
 */
#include "editors/CheckAndRadioProcedures.h"

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"

namespace {
CConsole* ConsoleOfCheck(const CElement* e) { return e && e->Canvas() ? e->Canvas()->Console() : nullptr; }

// Needs an element on a canvas, which a non-null ConsoleOfCheck proves. Points on the edges count
// as outside.
bool PointerInside(const CElement* element, CConsole& console) {
  const QPoint p = element->Canvas()->QuorlDesktopToLocal(console.PointerLoc());
  const QRect r = element->PhLocation();
  return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
}

int32_t SendCheckMessage(CElement* element) {
  CElementMessage message(CElementMessage::kUsed, element, 0);
  return element->Notification(message.kind, &message);
}
}  // namespace

void ShowTriStateCheck(CImElement* check, int32_t value, bool redraw) {
  if (!check) return;
  if (value == kCheckOff) {
    check->SetImOpacity(0.0, redraw);
    return;
  }
  // A set without a mixed picture shows mixed as on.
  const int32_t index = value == kCheckMixed && check->PictureCount() > 1 ? 1 : 0;
  // Picture and opacity are set without a redraw, so one invalidation at the end covers both.
  check->SetIndex(index, false);
  check->SetImOpacity(1.0, false);
  if (redraw) check->Invalidated();
}

// A mixed value on a check with one picture reads back as on, because it was shown with index 0.
int32_t ShownTriState(const CImElement* check) {
  if (!check || check->ImOpacity() == 0.0) return kCheckOff;
  return check->Index() == 1 ? kCheckMixed : kCheckOn;
}

int32_t ToggledTriState(int32_t value) { return value == kCheckOff ? kCheckOn : kCheckOff; }

int32_t CheckButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* check = dynamic_cast<CImElement*>(element);
  CConsole* console = ConsoleOfCheck(element);
  if (!check || !console) return 0;
  const int32_t own = ShownTriState(check);
  const int32_t toggled = ToggledTriState(own);
  ShowTriStateCheck(check, toggled);
  console->Update();
  bool showingToggled = true;
  while (ButtonStillHeld(console)) {
    const bool inside = PointerInside(element, *console);
    // Draws again only when the pointer crosses the edge, not on each pass of the loop.
    if (inside != showingToggled) {
      ShowTriStateCheck(check, inside ? toggled : own);
      console->Update();
      showingToggled = inside;
    }
  }
  ShowTriStateCheck(check, own);
  console->Update();
  return PointerInside(element, *console) ? SendCheckMessage(element) : 0;
}

int32_t RadioButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* radio = dynamic_cast<CImElement*>(element);
  if (!radio) return 0;
  // Siblings are matched by their press procedure, so elements bound to another one keep their
  // marks.
  if (CElement* parent = element->Parent())
    for (CElement* sibling : parent->Descendency())
      if (sibling != element && sibling->ButtonDownProc() == &RadioButtonDown)
        if (auto* lit = dynamic_cast<CImElement*>(sibling); lit && lit->ImOpacity() != 0.0)
          lit->SetImOpacity(0.0);
  radio->SetImOpacity(1.0);
  if (CConsole* console = ConsoleOfCheck(element)) console->Update();
  return SendCheckMessage(element);
}
