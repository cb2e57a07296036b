/*
 * Forwards what the view tools ask to the document window, its model and its canvas function. Most
 * calls are a single step; the exceptions put together a highlight target, draw a chiclet's frame
 * or broadcast a read-out. Nothing is cached here, so each answer reflects the window at the
 * moment of the call.
 */
#include "docwindow/CDocToolHost.h"

#include "app/CElementMessage.h"
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CElement.h"

CUndoRing& CDocToolHost::UndoRing() { return window_.EditBuffer().Ring(); }

CDocumentModel& CDocToolHost::Document() { return window_.Model(); }

CTimeContext& CDocToolHost::Clock() { return window_.Model().Clock(); }
// The window is itself the key state.
CKeyState& CDocToolHost::Keys() { return window_; }

C3dBaseCamera* CDocToolHost::ViewCamera() { return window_.ViewCamera(); }

C3dBaseCamera* CDocToolHost::MainCamera() { return window_.Camera(CDocWindow::kMainCamera); }

int32_t CDocToolHost::EditSpace() { return window_.EditSpace(); }

int32_t CDocToolHost::AddedKey() { return window_.AddedKey(); }

int32_t CDocToolHost::KeySelectedTransforms() { return window_.KeySelection(); }

int32_t CDocToolHost::KeyMainCamera() { return window_.AutoKeyMainCamera(-1); }

void CDocToolHost::HideChiclets() { window_.HideChiclets(); }

CElement* CDocToolHost::Chiclet(int32_t index) { return window_.Chiclet(index); }

void CDocToolHost::PlaceChiclets(QPoint anchor, int32_t count, uint32_t mask) {
  window_.PlaceChiclets(anchor, count, mask);
}

// Drawn straight into the window's drawing destination, so the window is told which area changed.
void CDocToolHost::FrameChiclet(const QRect& frame) {
  window_.DrawingDest().FrameRect(frame, CDeviceContext::Brush::White());
  window_.Drawn(frame);
}

// The frame is not painted over; its area is invalidated so that the window draws it anew.
void CDocToolHost::EraseChicletFrame(const QRect& area) { window_.Invalidate(&area); }

QPoint CDocToolHost::ViewOrigin() {
  const CElement* image = window_.DocImage();
  // Without a document image the origin is 0, 0.
  if (!image) return {};
  const QRect at = image->PhLocation();
  return {at.left, at.top};
}

void CDocToolHost::ShowReadOut(const char* title, const char* value) {
  CElementMessage message(kReadOutMessage, title, value, "control palette", CElementMessage::kBroadcast);
  window_.Function().Broadcast(message);
}

// Built afresh for each call, as the images and the origin can change between two highlights.
CHandleHighlight::Target CDocToolHost::HighlightTarget() {
  CHandleHighlight::Target target;
  target.window = &window_.DrawingDest();
  target.viewImage = window_.ViewImage();
  target.viewOrigin = ViewOrigin();
  target.canvas = &window_;
  return target;
}

void CDocToolHost::SetCursor(int32_t kind) { SetCursorKind(kind, true); }

bool CDocToolHost::ShowsFilledSurfaces() { return CRealtimeView::ShowsFilledSurfaces(); }
