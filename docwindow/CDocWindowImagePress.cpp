// Presses on the rendered picture: Space pans its shown part, the patch frame's handle takes its
// own presses, and a band marks the patch to render next.
#include <algorithm>
#include <memory>

#include "app/CElementMessage.h"
#include "app/CMenuTable.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/CHiddenPointer.h"
#include "quorl/CAppl.h"
#include "quorl/CElement.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

namespace {

// The patch frame's handle: zoom above this offset, move above the next, the menu below.
constexpr int32_t kPatchZoomPart = 20;
constexpr int32_t kPatchMovePart = 34;
constexpr int32_t kPatchMenuHit = 3;
// The patch frame's popup menu items.
constexpr int32_t kZoomToSelectionItem = 1;
constexpr int32_t kHidePatchItem = 2;

}  // namespace

int32_t CDocWindow::ImageButtonDown(const CEvent& event, QPoint point) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !docImage_) return kResultHandled;
  // Space as it was at the press: a lagging program may find it let go by now.
  if (event.modifiers & kModSpace) {
    PanImageDrag();
    return kResultHandled;
  }
  const QRect at = docImage_->PhLocation();
  if (patch_ && patch_->IsShown()) {
    const int32_t hit = HitPatchFrame({point.x - at.left, point.y - at.top});
    if (hit == kPatchMenuHit) {
      ImagePopupMenu();
      return kResultHandled;
    }
    if (hit != 0) {
      patch_->Invalidated();
      return kResultHandled;
    }
  }
  QRect band;
  // A click keeps the patch; a band drawn beside the picture marks none of it and resets it below.
  if (!TrackSelectionRect(point, band) && QIsEmpty(band)) return kResultOK;
  const QPoint size = RenderSize();
  const float W = float(size.x), H = float(size.y);
  const float dispW = float(displayed_.x), dispH = float(displayed_.y);
  if (dispW <= 0.0f || dispH <= 0.0f) return kResultOK;
  int32_t top = int32_t(float(band.top) / dispH * H) + source_.top;
  int32_t bottom = int32_t(float(band.bottom) / dispH * H) + source_.top;
  int32_t left = int32_t(float(band.left) / dispW * W) + source_.left;
  int32_t right = int32_t(float(band.right) / dispW * W) + source_.left;
  right = std::min(right, size.x);
  bottom = std::min(bottom, size.y);
  left = std::max(left, 0);
  top = std::max(top, 0);
  int32_t* region = settings_.Record().renderArea;
  if (top >= bottom || left >= right) {
    // Nothing of the picture was marked: the whole picture renders again.
    region[0] = 0, region[1] = 0, region[2] = size.y, region[3] = size.x;
    return kResultOK;
  }
  region[0] = top, region[1] = left, region[2] = bottom, region[3] = right;
  job_.RestartPasses();
  if (patch_) {
    patch_->SetLocation(PatchFrameRect(), false);
    if (peers_ && peers_->IsPlopModeOff() == 0) patch_->Show(false);
  }
  if (Visible())
    Repaint();
  else
    Invalidate();
  return kResultOK;
}

bool CDocWindow::PatchFrameShown() const { return patch_ && patch_->IsShown(); }

bool CDocWindow::PatchMarked() const {
  const QPoint size = RenderSize();
  return RenderRegion() != QRect{0, 0, size.x, size.y};
}

QRect CDocWindow::PatchFrameRect() const {
  const QPoint size = RenderSize();
  const float W = float(size.x), H = float(size.y);
  const float dispW = float(displayed_.x), dispH = float(displayed_.y);
  if (W <= 0.0f || H <= 0.0f) return {};
  const QRect r = RenderRegion();
  return {int32_t(float(r.left - source_.left) / W * dispW), int32_t(float(r.top - source_.top) / H * dispH),
          int32_t(float(r.right - source_.left) / W * dispW),
          int32_t(float(r.bottom - source_.top) / H * dispH)};
}

void CDocWindow::FollowPlopMode() {
  if (!patch_) return;
  // The frame stands for what a render covers: shown only with the mode on and a patch marked,
  // placed over it as the picture is shown now (a pan or zoom may have moved it).
  const bool on = !peers_ || peers_->IsPlopModeOff() == 0;
  if (on && PatchMarked()) {
    patch_->SetLocation(PatchFrameRect(), false);
    patch_->Show(true);
  } else {
    patch_->Hide(true);
  }
}

void CDocWindow::TurnToScene() {
  displayMode_ = (displayMode_ & ~kRenderDisplay) | kSceneView;
  if (patch_) patch_->Hide(false);
}

int32_t CDocWindow::PanImageDrag() {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultOK;
  CHiddenPointer hidden(*appl);
  const QPoint size = RenderSize();
  const int32_t w = source_.right - source_.left, h = source_.bottom - source_.top;
  QPoint last = appl->PointerLoc();
  while (appl->ButtonStillDown()) {
    const QPoint now = appl->PointerLoc();
    const int32_t dx = now.x - last.x, dy = now.y - last.y;
    last = now;
    if (dx == 0 && dy == 0) continue;
    source_ = QOffset(source_, -dx, -dy);
    if (source_.left < 0) source_.left = 0, source_.right = w;
    if (uint32_t(source_.right) > uint32_t(size.x)) source_.right = size.x, source_.left = size.x - w;
    if (source_.top < 0) source_.top = 0, source_.bottom = h;
    if (uint32_t(source_.bottom) > uint32_t(size.y)) source_.bottom = size.y, source_.top = size.y - h;
    // Shown at once: nothing else draws while the button is down.
    Repaint();
  }
  if (patch_) patch_->Hide(false);
  Invalidate();
  return kResultOK;
}

int32_t CDocWindow::PatchButtonAt(QPoint p) const {
  auto* marquee = dynamic_cast<CImElement*>(patch_);
  const CImage* picture = marquee ? marquee->Pictures().Image(0) : nullptr;
  if (!picture) return -1;
  // The handle is the frame's picture, drawn at the frame's top-left corner.
  const QRect r = patch_->Location();
  const QRect handle = QIntersect({r.left, r.top, r.left + picture->Width(), r.top + picture->Height()}, r);
  if (!QContains(handle, p)) return -1;
  const int32_t offset = p.y - handle.top;
  return offset < kPatchZoomPart ? 0 : offset < kPatchMovePart ? 1 : 2;
}

int32_t CDocWindow::HitPatchFrame(QPoint p) {
  const int32_t part = PatchButtonAt(p);
  if (part < 0) return 0;
  const int32_t offset = p.y - patch_->Location().top;
  // The window's handler of the frame reads the part from the first point's x.
  CElementMessage message(CElementMessage::kUsed, patch_, {part, offset}, p, 0);
  patch_->Notification(message.kind, &message);
  return part + 1;
}

int32_t CDocWindow::ImagePopupMenu() {
  CAppl* appl = CAppl::Appl();
  std::unique_ptr<CMenuTable> menu;
  if (!appl) return kResultOK;
  if (int32_t err = CMenuTable::Create(Environment(), kPatchMenu, menu)) return err;
  if (int32_t err = menu->BuildPopup()) return err;
  int32_t item = 0;
  if (!menu->PopUp(appl->PointerLoc(), item)) return kResultOK;
  if (item == kZoomToSelectionItem) {
    CElementMessage message(CElementMessage::kUsed, "zoom to selection", nullptr, kCanvasName, 0);
    if (Root()) Root()->Notification(message.kind, &message);
  } else if (item == kHidePatchItem) {
    if (patch_) patch_->Hide(false);
    Invalidate();
  }
  return kResultOK;
}
