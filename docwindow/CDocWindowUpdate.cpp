// Keeping the main view current: marking it dirty, drawing what the dirty bits ask for, moving
// the document clock with the scene after it, the director's zoom to a rectangle and forgetting
// the last undo.
#include <new>

#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "docwindow/tools/CViewTool.h"
#include "editing/CNullUndo.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "objects/ObjectClasses.h"
#include "quorl/CImElement.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"

namespace {

constexpr int32_t kSmallestTarget = 8;  // a view this narrow or low is not drawn
constexpr double kLargestDirectorZoomOut = 150.0;

}  // namespace

uint32_t CDocWindow::RedrawView(bool withCameraSetup) {
  if (displayMode_ & kRenderDisplay) {
    TurnToScene();
    CenterImage(false);
    ResumeRealtimeView();
    Invalidate();
    UpdateIfVisible();
  }
  dirty_ |= kDirtyRedraw;
  if (withCameraSetup) dirty_ |= kDirtyCamera;
  dirty_ |= kDirtyScene | kDirtyBlit;
  return dirty_;
}

CImElement* CDocWindow::NanoTarget(bool force) const {
  if (!peers_ || !(force || (docFlags_ & kNanoShown)) || !(docFlags_ & kNanoEditMode)) return nullptr;
  CImElement* image = peers_->NanoEditor() ? peers_->NanoEditorImage() : nullptr;
  if (!image || image->Location().Width() <= 0 || image->Location().Height() <= 0) return nullptr;
  return image;
}

bool CDocWindow::AtNanoEditorLevel() const {
  const CPaletteCanvas* nano = peers_ && (docFlags_ & kNanoShown) ? peers_->NanoEditor() : nullptr;
  return nano && nano->Level() == Function().ModalLevel();
}

int32_t CDocWindow::UpdateView(bool force) {
  // While the nano editor shows for a camera drag, the view is drawn into its picture.
  CImElement* nano = NanoTarget(force);
  if (nano) {
    const QRect at = nano->Location();
    if (!nanoPicture_ || nanoPicture_->Width() != at.Width() || nanoPicture_->Height() != at.Height())
      if (MakePicture(nanoPicture_, {at.Width(), at.Height()}, false)) return kResultOutOfMemory;
  }
  CImage* target = nano ? nanoPicture_.get() : viewImage_.get();
  if (!target || !target->IsValid() || !wire_) return kResultOutOfMemory;
  // The projection depends on the picture's size: another target needs its own camera set-up.
  if (wire_->Destination() != target) dirty_ |= kDirtyCamera;
  wire_->SetDestination(target);
  if (dirty_ & kDirtyCamera) {
    if (int32_t err = wire_->SetupCamera()) return err;
    dirty_ &= ~kDirtyCamera;
  }
  if (dirty_ & kDirtyMeshes) {
    dirty_ &= ~kDirtyMeshes;
    if (int32_t err =
            RebuildClassPreviewMeshes(uint32_t(wire_->SelectedDetail()), uint32_t(wire_->InteractiveDetail()),
                                      uint32_t(wire_->FullDetail())))
      return err;
  }
  if (target->Width() <= kSmallestTarget || target->Height() <= kSmallestTarget) return 0;
  CAppl* appl = CAppl::Appl();
  bool cutShort = false;
  if ((dirty_ & kDirtyScene) && CRealtimeView::IsActive() && !nano) {
    // The real-time view shows the scene over the picture and draws its own marks.
    dirty_ &= ~kDirtyScene;
    if (int32_t err = CRealtimeView::RenderFrame(interactive_)) return err;
    cutShort = CRealtimeView::LastFrameCutShort();
    if (!interactive_ && selection_.Count() == 0) HideChiclets();
  } else if (dirty_ & kDirtyScene) {
    if (nano)
      wire_->FillBackground();
    else if ((displayMode_ & kRenderUnderWire) && renderImage_)
      target->Blit(*renderImage_, renderImage_->Bounds(), 0, 0);
    else
      wire_->ClearBackground();
    const bool busy = !interactive_ && appl && !appl->PointerBusy();
    if (busy) appl->SetPointerBusy();
    const int32_t err = wire_->DrawScene(interactive_ ? 1 : 0);
    if (busy) appl->SetPointerReady();
    dirty_ &= ~kDirtyScene;
    if (err) return err;
    if (!interactive_ && selection_.Count() == 0) HideChiclets();
    // The tool places the window's chiclets by what it draws: it stays with the window's view.
    if (currentTool_ && !nano) {
      currentTool_->box = selectionBox_;
      if (int32_t drawn = currentTool_->Draw(*wire_)) return drawn;
    }
  }
  if (nano) {
    // The nano editor may come up only after this first drawing: it keeps the picture to show.
    // The drags that show it hold the main loop, so the picture goes on the screen from here.
    if (dirty_ & kDirtyBlit) {
      // The element blends its picture by alpha, which the drawing leaves as it found it; the
      // view shows whole, as in the window.
      uint32_t* pixel = target->Pixels();
      for (const uint32_t* end = pixel + size_t(target->Width()) * size_t(target->Height()); pixel != end;
           ++pixel)
        *pixel |= 0xFF000000u;
      nano->SetImage(*target, true);
      if (CPaletteCanvas* editor = peers_->NanoEditor()) editor->UpdateIfVisible();
    }
  } else if ((dirty_ & kDirtyBlit) && Visible() && docImage_) {
    docImage_->Invalidated();
  }
  // A frame that input cut short is drawn again at a later beat, once that input is handled.
  dirty_ = cutShort ? uint32_t(kDirtyScene) : 0;
  return 0;
}

int32_t CDocWindow::EvaluateScene(bool& changed) {
  const double t = model_.Clock().documentTime;
  if (!(CDocumentModel::AnimationMode() & 1)) {
    if (sky_)
      if (int32_t err = sky_->Evaluate(t, changed, -1)) return err;
    if (sun_)
      if (int32_t err = sun_->Evaluate(t, changed, -1)) return err;
  }
  CObjectTable& objects = model_.Objects();
  C3dObject* main = Camera(kMainCamera);
  bool tracking = false;
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    if (!object) continue;
    if (object == main || !object->GetParent())
      if (int32_t err = object->Evaluate(t, changed, -1)) return err;
    tracking = tracking || object->TrackTarget() != nullptr;
  }
  if (tracking)
    for (uint32_t i = 0; i < objects.Count(); ++i)
      if (C3dObject* object = objects.At(i); object && !object->GetParent()) object->RefreshTracking();
  return 0;
}

int32_t CDocWindow::SetTime(double documentTime) {
  model_.Clock().SetTime(documentTime);
  bool changed = false;
  if (int32_t err = EvaluateScene(changed)) return err;
  RedrawView(true);
  UpdateViewProjection();
  UpdateView(false);
  CElementMessage message(CElementMessage::kUsed, "time palette", nullptr, "docwindow",
                          CElementMessage::kBroadcast);
  return Function().Broadcast(message);
}

int32_t CDocWindow::ZoomDirectorToRect(const QRect& r, bool zoom) {
  C3dBaseCamera* camera = ViewCamera();
  if (!camera || camera != Camera(kDirectorCamera)) return kResultOutOfMemory;
  const double zx = camera->ZoomX(), zy = camera->ZoomY();
  if (zoom && !(1.0 / zx >= kLargestDirectorZoomOut) && !(1.0 / zy >= kLargestDirectorZoomOut)) {
    const QPoint size = RenderSize();
    const double W = size.x, H = size.y;
    const int32_t cx = size.x / 2, cy = size.y / 2;
    const int32_t lx = int32_t(cx - zx * W * camera->PanX());
    const int32_t ly = int32_t(cy - zy * H * camera->PanY());
    const int32_t left = int32_t(lx - zx * (cx - r.left));
    const int32_t right = int32_t(lx - zx * (cx - r.right));
    const int32_t top = int32_t(ly - zy * (cy - r.top));
    const int32_t bottom = int32_t(ly - zy * (cy - r.bottom));
    const double z = std::max((bottom - top) / H, (right - left) / W);
    if (z > 0.0) {
      camera->SetZoom(z, z);
      camera->SetPan(-((((left + right) / 2) - cx) / W) / z, -((((top + bottom) / 2) - cy) / H) / z);
    }
  }
  UpdateViewProjection();
  RedrawView(true);
  AnnounceChange(kChangeView);
  return 0;
}

int32_t CDocWindow::ForgetUndo() {
  std::unique_ptr<CUndoAction> action(new (std::nothrow) CNullUndo());
  return action ? PushUndo(std::move(action)) : kResultOutOfMemory;
}

int32_t CDocWindow::PushUndo(std::unique_ptr<CUndoAction> action) {
  // The ring answers the action it could not take; it goes with the answer.
  return editBuffer_.Ring().Push(std::move(action)) ? kResultOutOfMemory : 0;
}
