// The conversion list: pressed, the button opens into the list of kinds; the choice under the
// pointer lights, and the one under it at the release is sent to the palette.
#include "app/ButtonBehaviours.h"
#include "palettes/CEditPalette.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr int32_t kListPicture = 2;

bool IsEscapeDown(const CEvent& event) { return event.kind == CEvent::kKeyDown && IsEscape(event); }

CElement* ChoiceAt(const CElement* list, QPoint where) {
  const auto& choices = list->Descendency();
  for (auto it = choices.rbegin(); it != choices.rend(); ++it)
    if (QContains((*it)->PhLocation(), where)) return *it;
  return nullptr;
}
}  // namespace

int32_t ConvertListButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  CConsole* console = self ? self->Console() : nullptr;
  const CImage* list = im ? im->Pictures().Image(kListPicture) : nullptr;
  if (!console || !list) return 0;
  // The list opens leftwards and downwards from the button's top-right corner.
  const QRect kept = im->Location();
  const QRect open{kept.right - list->Width(), kept.top, kept.right, kept.top + list->Height()};
  const QRect covered = QOffset(open, im->PhLocation().left - kept.left, im->PhLocation().top - kept.top);
  im->SetLocation(open, false);
  CEditPalette::ShowPicture(im, kListPicture);
  CElement* shown = nullptr;
  auto follow = [&]() {
    CElement* now = ChoiceAt(im, self->QuorlDesktopToLocal(console->PointerLoc()));
    if (now == shown) return;
    if (shown) shown->Hide();
    if (now) now->Show();
    shown = now;
    console->Update();
  };
  // Escape leaves the list as it leaves a menu: closed at once with nothing chosen, the key spent
  // here so that the view behind does not take it too.
  bool escaped = false;
  CEvent key;
  while (!escaped && ButtonStillHeld(console)) {
    escaped = console->TakeEventIf(IsEscapeDown, key);
    if (!escaped) follow();
  }
  if (!escaped) follow();
  int32_t result = 0;
  if (shown) shown->Hide(false);
  if (shown && !escaped) {
    CElementMessage m(CElementMessage::kUsed, shown->Name().c_str(), "convert object",
                      CEditPalette::kCanvasName, 0);
    result = element->Notification(m.kind, &m);
  }
  self->ResetLevel();
  im->SetLocation(kept, false);
  im->SetIndex(1, false);
  self->Invalidate(&covered);
  self->UpdateIfVisible();
  im->SetIndex(0, false);
  // The release that follows an Escape chooses nothing, wherever it comes.
  while (escaped && ButtonStillHeld(console)) {}
  return result;
}
