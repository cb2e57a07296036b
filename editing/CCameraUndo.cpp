#include "editing/CCameraUndo.h"

#include "objects/C3dBaseCamera.h"

CCameraUndo::CCameraUndo(C3dBaseCamera* camera, int32_t tag) : CTransformUndo(tag), camera_(camera) {
  if (!camera_) return;
  if (camera_->IsValid()) AddObject(camera_);
  saved_ = Read(camera_);
  after_ = saved_;
}

CCameraUndo::ViewValues CCameraUndo::Read(const C3dBaseCamera* camera) {
  return ViewValues{camera->FieldOfView(), camera->PanX(), camera->PanY(), camera->ZoomX(), camera->ZoomY()};
}

void CCameraUndo::Write(const ViewValues& values) {
  if (!camera_) return;
  camera_->SetFieldOfView(values.fieldOfView);
  camera_->SetPan(values.panX, values.panY);
  camera_->SetZoom(values.zoomX, values.zoomY);
}

void CCameraUndo::CaptureAfter() {
  if (camera_) after_ = Read(camera_);
}

int32_t CCameraUndo::Undo() {
  if (const int32_t error = Exchange()) return error;
  Write(saved_);
  return kResultOK;
}

int32_t CCameraUndo::Redo() {
  if (const int32_t error = Undo()) return error;
  Write(after_);
  return kResultOK;
}
