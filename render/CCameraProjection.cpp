/*
 * Turns film coordinates into camera rays, and fills the film frame they are built from.
 * SetFromCamera comes before GetRayDirection and sets the frame, sizes and shifts, but not the
 * projection kind held in flags.
 */
#include "render/CCameraProjection.h"

#include <cmath>

#include "objects/C3dBaseCamera.h"

namespace {}  // namespace

void CCameraProjection::GetRayDirection(double u, double v, C3dVector& origin, C3dVector& direction) const {
  const C3dVector x = matrix.Row(0), y = matrix.Row(1), z = matrix.Row(2), position = matrix.Row(3);
  const uint32_t kind = flags & kKindMask;
  if (kind == kPanorama) {
    constexpr double kPi = 3.14159265358979323846;
    origin = position;
    // u = 0 looks along z and u = 0.25 along x; v = 0.5 adds pi/2 of y, so the length varies with
    // v.
    direction = x * std::sin(2.0 * kPi * u) + y * (kPi * v) + z * std::cos(2.0 * kPi * u);
    return;
  }
  const double a = u * filmWidth - filmOffsetX, b = v * filmHeight + filmOffsetY;
  const C3dVector film = x * a + y * b + position;
  if (kind == kParallel) {
    // One length of z behind the film, so a parallel ray crosses the film at distance 1.
    origin = film - z;
    direction = z;
  } else {
    direction = film - origin;
  }
}

void CCameraProjection::SetFromCamera(C3dBaseCamera& camera, int32_t width, int32_t height) {
  const C3dMatrix& world = camera.Transform().WorldMatrix();
  const C3dVector eye = world.Row(3);
  C3dVector right, up, forward;
  double focal = 0.0;
  float film[2] = {0.0f, 0.0f}, offset[2] = {0.0f, 0.0f};
  camera.GetViewParameters(eye, right, up, forward, focal, film, offset, width, height);
  SetFilmFrame(right, up, forward, eye + forward * focal);
  focalDistance = focal;
  filmWidth = film[0];
  filmHeight = film[1];
  filmOffsetX = offset[0];
  filmOffsetY = offset[1];
}
