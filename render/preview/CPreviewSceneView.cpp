// The preview camera under the pointer: a drag turns, moves or pans it and shows the scene as
// wires meanwhile; the ray-traced frame starts again when the button is released.
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/preview/CPreviewScene.h"
#include "render/preview/CPreviewWireframe.h"

namespace {
constexpr int32_t kSpaceKey = 0x20;
constexpr double kTurnPerPixel = 0.01;
constexpr double kMovePerPixel = 0.02;
constexpr double kPanPerPixel = 0.001;
}  // namespace

int32_t CPreviewScene::DrawWireframe(CDeviceContext* destination, const QRect& rect) {
  if (!view_ || !camera_) return kResultNotValid;
  if (!picture_ || !picture_->IsValid()) return kResultOutOfMemory;
  view_->SetObjectList(&objects_);
  view_->SetViewCamera(camera_.get());
  view_->SetDestination(picture_.get());
  if (const int32_t result = view_->SetupCamera()) return result;
  job_.SetCameraMatrix(*camera_);
  view_->ClearBackground();
  if (const int32_t result = view_->DrawScene(1)) return result;
  if (destination) destination->Blit(*picture_, picture_->Bounds(), QPoint{rect.left, rect.top});
  return kResultOK;
}

int32_t CPreviewScene::ResetCameraAndDraw(CDeviceContext* destination, const QRect& rect) {
  TurnToStart();
  return view_ ? DrawWireframe(destination, rect) : kResultOK;
}

int32_t CPreviewScene::DragCamera(QPoint press, CDeviceContext* destination, const QRect& rect) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !camera_ || !appl->ButtonStillDown()) return kResultOK;
  if (appl->OptionDown()) {
    if (const int32_t result = ResetCameraAndDraw(destination, rect)) return result;
    while (appl->ButtonStillDown()) {}
  } else {
    // The pointer goes back to the press point after each move, so the drag has no edge.
    appl->HidePointer();
    while (appl->ButtonStillDown()) {
      const QPoint at = appl->PointerLoc();
      const int32_t dx = at.x - press.x, dy = at.y - press.y;
      if (dx != 0 || dy != 0) appl->MoveCursorTo(press);
      int32_t result = kResultOK;
      if (appl->OptionDown()) {
        result = ResetCameraAndDraw(destination, rect);
      } else {
        if (dx != 0 || dy != 0) {
          if (appl->ControlDown()) {
            orbitEye_.z += kMovePerPixel * dy;
            camera_->AddYaw(kTurnPerPixel * dx);
            camera_->UpdateOrientation();
            PlaceEye();
          } else if (appl->IsKeyDown(kSpaceKey)) {
            camera_->SetPan(camera_->PanX() + kPanPerPixel * dx, camera_->PanY() + kPanPerPixel * dy);
          } else {
            camera_->AddYaw(kTurnPerPixel * dx);
            camera_->AddPitch(kTurnPerPixel * dy);
            camera_->UpdateOrientation();
            PlaceEye();
          }
        }
        if (view_) result = DrawWireframe(destination, rect);
      }
      if (result != kResultOK) {
        appl->ShowPointer();
        return result;
      }
    }
    appl->ShowPointer();
  }
  // The frame is rendered into the picture, whatever the size of the rectangle it is shown in.
  if (picture_) UpdateCamera(picture_->Width(), picture_->Height());
  PrepareSky();
  RestartFrame();
  return kResultOK;
}
