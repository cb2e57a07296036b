// What the camera gives the views and the renderer: its view parameters and the pick test of the
// aim line drawn last.
#include <cmath>
#include <cstdlib>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "objects/C3dBaseCamera.h"

void C3dBaseCamera::GetViewParameters(const C3dVector&, C3dVector& right, C3dVector& up,
                                      C3dVector& forward, double& focal, float film[2],
                                      float offset[2], int32_t width, int32_t height) {
  const double a = filmScale_ * kFilmHeight;
  const double aspect = double(width) / double(height);
  const double unzoomedWidth = a * aspect * filmWidthFactor_;
  const double filmHeight = a * zoomY_;
  const double filmWidth = unzoomedWidth * zoomX_;
  // The unzoomed horizontal field of view is 0.8 times the stored one.
  focal = 0.5 * unzoomedWidth / std::tan(0.4 * fieldOfView_);
  const C3dMatrix& world = Transform().WorldMatrix();
  up = C3dVector(world.m[1][0], world.m[1][1], world.m[1][2]);
  forward = C3dVector(world.m[2][0], world.m[2][1], world.m[2][2]);
  right = Cross(up, forward);
  up = up * CMath::sqrtinv_(Dot(up, up));
  forward = forward * CMath::sqrtinv_(Dot(forward, forward));
  right = right * CMath::sqrtinv_(Dot(right, right));
  film[0] = float(filmWidth);
  film[1] = float(filmHeight);
  offset[0] = float(panX_ * filmWidth);
  offset[1] = float(panY_ * filmHeight);
}

bool C3dBaseCamera::HitTestAimLine(int32_t x, int32_t y) const {
  const int64_t x1 = aimStart_[0], y1 = aimStart_[1], x2 = aimEnd_[0], y2 = aimEnd_[1];
  const int64_t px = x, py = y;
  if (x2 == x1) return std::llabs(px - x1) < 3 && py >= std::min(y1, y2) && py <= std::max(y1, y2);
  if (px < std::min(x1, x2) || px > std::max(x1, x2)) return false;
  if (y2 == y1) return std::llabs(py - y1) < 3;
  if (std::llabs(x2 - x1) < std::llabs(y2 - y1)) {
    const int64_t lineX = x1 + (py - y1) * (x2 - x1) / (y2 - y1);
    return std::llabs(lineX - px) < 3;
  }
  const int64_t lineY = y1 + (px - x1) * (y2 - y1) / (x2 - x1);
  return std::llabs(lineY - py) < 3;
}
