#include "docwindow/CDocToolHost.h"

#include <array>

#include "app/CElementMessage.h"
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "docwindow/CDocWindow.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CElement.h"

namespace {

// The column's order of the mask bits; the two land chiclets come last and share one place.
constexpr std::array<uint32_t, 8> kColumnBits = {0x2, 0x20, 0x200, 0x100, 0x1, 0x4, 0x8, 0x10};
constexpr std::array<uint32_t, 2> kLandBits = {0x80, 0x40};
constexpr int32_t kAttrChiclet = 1;

int32_t BitIndex(uint32_t bit) {
  int32_t i = 0;
  while (bit > 1) {
    bit >>= 1;
    ++i;
  }
  return i;
}

}  // namespace

CUndoRing& CDocToolHost::UndoRing() { return window_.EditBuffer().Ring(); }

CTimeContext& CDocToolHost::Clock() { return window_.Model().Clock(); }

C3dBaseCamera* CDocToolHost::ViewCamera() { return window_.ViewCamera(); }

C3dBaseCamera* CDocToolHost::MainCamera() { return window_.Camera(CDocWindow::kMainCamera); }

int32_t CDocToolHost::EditSpace() { return window_.EditSpace(); }

int32_t CDocToolHost::AddedKey() { return window_.AddedKey(); }

int32_t CDocToolHost::KeySelectedTransforms() { return window_.KeySelection(); }

int32_t CDocToolHost::KeyMainCamera() { return window_.AutoKeyMainCamera(-1); }

void CDocToolHost::HideChiclets() { window_.HideChiclets(); }

CElement* CDocToolHost::Chiclet(int32_t index) { return window_.Chiclet(index); }

void CDocToolHost::PlaceChiclets(QPoint anchor, int32_t count, uint32_t mask) {
  window_.HideChiclets();
  if (window_.Selection().Count() == 0) return;
  const CElement* attr = window_.Chiclet(kAttrChiclet);
  const CImage* view = window_.ViewImage();
  const int32_t height = attr ? attr->Location().Height() : 0;
  QPoint at = anchor;
  if (view && at.y + count * height > view->Height()) at.y = view->Height() - count * height;
  auto place = [&](uint32_t bit) {
    CElement* chiclet = window_.Chiclet(BitIndex(bit));
    if (!(mask & bit) || !chiclet) return false;
    const QRect r = chiclet->Location();
    chiclet->SetLocation({at.x, at.y, at.x + r.Width(), at.y + r.Height()}, false);
    chiclet->Show(false);
    return true;
  };
  for (uint32_t bit : kColumnBits)
    if (place(bit)) at.y += window_.Chiclet(BitIndex(bit))->Location().Height() - kChicletOverlap;
  for (uint32_t bit : kLandBits) place(bit);
  if (CElement* image = window_.DocImage()) image->Invalidated();
}

void CDocToolHost::FrameChiclet(const QRect& frame) {
  window_.DrawingDest().FrameRect(frame, CDeviceContext::Brush::White());
  window_.Drawn(frame);
}

void CDocToolHost::EraseChicletFrame(const QRect& area) { window_.Invalidate(&area); }

QPoint CDocToolHost::ViewOrigin() {
  const CElement* image = window_.DocImage();
  if (!image) return {};
  const QRect at = image->PhLocation();
  return {at.left, at.top};
}

void CDocToolHost::ShowReadOut(const char* title, const char* value) {
  CElementMessage message(kReadOutMessage, title, value, "control palette", CElementMessage::kBroadcast);
  window_.Function().Broadcast(message);
}

CHandleHighlight::Target CDocToolHost::HighlightTarget() {
  CHandleHighlight::Target target;
  target.window = &window_.DrawingDest();
  target.viewImage = window_.ViewImage();
  target.viewOrigin = ViewOrigin();
  target.canvas = &window_;
  return target;
}

void CDocToolHost::SetCursor(int32_t kind) { SetCursorKind(kind, true); }
