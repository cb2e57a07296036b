// The document window's side of the real-time view: starting it as the display does, and
// stopping and starting it as the window leaves and returns to the scene.
#include "docwindow/CDocWindow.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "quorl/CElement.h"

QRect CDocWindow::DocImageDesktopRect() const {
  return docImage_ ? LocalToQuorlDesktopRect(docImage_->PhLocation()) : QRect{};
}

int32_t CDocWindow::StartRealtimeDisplay(int32_t contextType, int32_t fillMode) {
  CRealtimeView::SetSuspended(false);
  if (int32_t err = CRealtimeView::SwitchContext(contextType)) return err;
  if (int32_t err = CRealtimeView::SetArea(DocImageDesktopRect())) return err;
  if (int32_t err = CRealtimeView::SetFillMode(fillMode)) return err;
  return CRealtimeView::Start();
}

void CDocWindow::SuspendRealtimeView() {
  if (!CRealtimeView::IsActive()) return;
  CRealtimeView::Stop();
  CRealtimeView::SetSuspended(true);
}

void CDocWindow::ResumeRealtimeView() {
  if (!CRealtimeView::IsSuspended()) return;
  CRealtimeView::SetArea(DocImageDesktopRect());
  if (CRealtimeView::Start() == 0) CRealtimeView::SetSuspended(false);
}
