// The wireframe view's projection: the camera frame, points to pixels and pixels to rays. Both
// directions work from the projection's eye, f behind the camera along its view direction, where
// the renderer's camera rays start too; so a pick ray through a pixel meets what is drawn there.
#include "docwindow/CWireframeView.h"

#include "objects/C3dBaseCamera.h"
#include "quorl/QuorlResults.h"

int32_t CWireframeView::SetupCamera() {
  if (!camera_ || !DestinationReady() || width_ <= 0 || height_ <= 0) return kResultNotValid;
  camera_->GetPosition(position_);
  float film[2], offset[2];
  camera_->GetViewParameters(position_, right_, up_, forward_, focal_, film, offset, width_, height_);
  // The camera's cached matrices are rebuilt on their next use, as the renderer's set-up does.
  camera_->Transform().Invalidate();
  planeWidth_ = film[0];
  planeHeight_ = film[1];
  panWorldX_ = offset[0];
  panWorldY_ = offset[1];
  inversePlaneWidth_ = planeWidth_ != 0.0f ? 1.0f / planeWidth_ : 0.0f;
  inversePlaneHeight_ = planeHeight_ != 0.0f ? 1.0f / planeHeight_ : 0.0f;
  panPixelsX_ = float(camera_->PanX() * width_);
  panPixelsY_ = float(camera_->PanY() * height_);
  eye_ = position_ - Cross(right_, up_) * focal_;

  // Camera space: the unit axes at the eye.
  const C3dVector rows[4] = {right_, up_, forward_, eye_};
  for (int i = 0; i < 4; ++i) {
    cameraToWorld_.m[i][0] = rows[i].x;
    cameraToWorld_.m[i][1] = rows[i].y;
    cameraToWorld_.m[i][2] = rows[i].z;
  }
  cameraToWorld_.Inverse(cameraWorldToCamera_);
  return kResultOK;
}

void CWireframeView::Project(const C3dVector& p, float& x, float& y) const {
  double px = p.x, py = p.y;
  if (perspective_) {
    px = px * focal_ / p.z;
    py = py * focal_ / p.z;
  }
  x = float(halfWidth_ + px * width_ * inversePlaneWidth_ + panPixelsX_);
  y = float(halfHeight_ - py * height_ * inversePlaneHeight_ + panPixelsY_);
}

void CWireframeView::ProjectPoint(const C3dVector& world, int32_t& x, int32_t& y) {
  C3dVector p;
  currentWorldToCamera_.TransformPoint(world, p);
  float fx = 0.0f, fy = 0.0f;
  Project(p, fx, fy);
  // Far off the view (or on the eye plane) the pixel is only ever clipped away: keep it within
  // the 32-bit range instead of converting an out-of-range float.
  auto truncate = [](float v) -> int32_t {
    if (!(v > -2.0e9f)) return v != v ? 0 : -2000000000;
    if (v > 2.0e9f) return 2000000000;
    return int32_t(v);
  };
  x = truncate(fx);
  y = truncate(fy);
}

bool CWireframeView::IsInFront(const C3dVector& world) {
  return Dot(world - currentPosition_, currentForward_) > kFrontLimit;
}

void CWireframeView::PixelToRay(int32_t x, int32_t y, C3dVector& origin, C3dVector& direction) {
  origin = eye_;
  if (width_ <= 0 || height_ <= 0) {
    direction = forward_;
    return;
  }
  const double sx = double(planeWidth_) / width_, sy = double(planeHeight_) / height_;
  const C3dVector corner = position_ - right_ * (planeWidth_ / 2.0) + up_ * (planeHeight_ / 2.0);
  const double u = x * sx + sx / 2.0 - panWorldX_;
  const double v = y * sy + sy / 2.0 - panWorldY_;
  const C3dVector onPlane = corner + right_ * u - up_ * v;
  direction = onPlane - eye_;
}
