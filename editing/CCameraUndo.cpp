/*
 * Undoes a camera drag by writing stored view values back and then letting the transform undo
 * exchange the placement; Undo and Redo take the same steps with different records.
 */
#include "editing/CCameraUndo.h"

#include "objects/C3dBaseCamera.h"

CCameraUndo::CCameraUndo(C3dBaseCamera* camera, CTimeContext* clock, int32_t tag)
    : CTransformUndo(clock, tag), camera_(camera) {
  if (!camera_) return;
  // An invalid camera is left out of the placement record, but its view values are still read and
  // written back.
  if (camera_->IsValid()) AddObject(camera_);
  saved_ = Read(camera_);
  // Until CaptureAfter runs, Redo would write the values from before the drag.
  after_ = saved_;
}

CCameraUndo::ViewValues CCameraUndo::Read(const C3dBaseCamera* camera) {
  return ViewValues{camera->FieldOfView(), camera->PanX(),       camera->PanY(),
                    camera->ZoomX(),       camera->ZoomY(),      camera->Pitch(),
                    camera->Yaw(),         camera->ThirdAngle(), camera->Bank()};
}

void CCameraUndo::Write(const ViewValues& values) {
  if (!camera_) return;
  camera_->SetFieldOfView(values.fieldOfView);
  camera_->SetPan(values.panX, values.panY);
  camera_->SetZoom(values.zoomX, values.zoomY);
  camera_->SetPitch(values.pitch);
  camera_->SetYaw(values.yaw);
  camera_->SetThirdAngle(values.third);
  camera_->SetBank(values.bank);
}

void CCameraUndo::CaptureAfter() {
  if (camera_) after_ = Read(camera_);
}

// The values go back before the exchange, which keys them under auto-key.
int32_t CCameraUndo::Undo() {
  Write(saved_);
  return Exchange();
}

int32_t CCameraUndo::Redo() {
  Write(after_);
  return Exchange();
}
