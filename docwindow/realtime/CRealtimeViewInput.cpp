// The real-time window's input: presses to the document window's scene handling, keys to the
// document window, and the pointer resting over the picture to its hover.
#include "app/CUICommandFunction.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/QuorlBeep.h"

namespace {

bool AtModalLevel(const CDocWindow& window) { return window.Level() == window.Function().ModalLevel(); }

}  // namespace

int32_t CRealtimeView::HandleButtonDown(const CEvent& event) {
  CDocWindow* window = DocWindow();
  if (!window) return 0;
  if (!AtModalLevel(*window)) {
    QuorlBeep_();
    return 0;
  }
  // The window takes the press in desktop pixels and finds the scene under it itself.
  return window->HandleButtonDown(event);
}

int32_t CRealtimeView::HandleKeyDown(const CEvent& event) {
  CDocWindow* window = DocWindow();
  if (!Visible() || !window) return 0;
  return window->HandleKeyDown(event);
}

int32_t CRealtimeView::Heartbeat(void* data, CCFEntryParms*) {
  auto* view = static_cast<CRealtimeView*>(data);
  CAppl* appl = CAppl::Appl();
  if (!view || !appl || !view->Visible()) return 0;
  const QPoint desktop = appl->PointerLoc();
  const QRect& a = view->area_;
  if (!(a.left < desktop.x && desktop.x < a.right && a.top < desktop.y && desktop.y < a.bottom)) return 0;
  CDocWindow* window = view->DocWindow();
  if (!window || !AtModalLevel(*window)) return 0;
  const QPoint local = view->QuorlDesktopToLocal(desktop);
  window->SceneHover(&local);
  return 0;
}

void CRealtimeView::Show() {
  CCanvas::Show();
  // In front of the document window, behind the palettes that lie over it.
  CDocWindow* window = DocWindow();
  if (CConsole* console = Console(); console && window) console->PlaceAbove(this, window);
}

void CRealtimeView::Draw(const QRect& area) {
  if (!context_) {
    CCanvas::Draw(area);
    return;
  }
  if (CDocWindow* window = DocWindow()) window->Redraw(false);
}
