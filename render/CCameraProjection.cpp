#include "render/CCameraProjection.h"

#include <cmath>

namespace {
C3dVector Row(const C3dMatrix& m, int i) { return C3dVector(m.m[i][0], m.m[i][1], m.m[i][2]); }
}  // namespace

void CCameraProjection::GetRayDirection(double u, double v, C3dVector& origin, C3dVector& direction) const {
  const C3dVector x = Row(matrix, 0), y = Row(matrix, 1), z = Row(matrix, 2), position = Row(matrix, 3);
  const uint32_t kind = flags & kKindMask;
  if (kind == kPanorama) {
    constexpr double kPi = 3.14159265358979323846;
    origin = position;
    direction = x * std::sin(2.0 * kPi * u) + y * (kPi * v) + z * std::cos(2.0 * kPi * u);
    return;
  }
  const double a = u * filmWidth - filmOffsetX, b = v * filmHeight + filmOffsetY;
  const C3dVector film = x * a + y * b + position;
  if (kind == kParallel) {
    origin = film - z;
    direction = z;
  } else {
    direction = film - origin;
  }
}
