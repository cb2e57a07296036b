/*
 * Turns panel degrees into a texture's quaternion and back, answering from the remembered angles
 * while the rotation still matches the one Set built.
 */
#include "mateditors/material/CTransformAngles.h"

#include "materials/C3dBaseTexture.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308;
constexpr double kRadiansPerDegree = 0.0174532925199;

// Exact comparison is intended: a rotation changed elsewhere, however slightly, must make Degrees
// read the angles afresh from the texture.
bool SameRotation(const C3dQuaternion& a, const C3dQuaternion& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

C3dVector CTransformAngles::Degrees(const C3dBaseTexture& texture) const {
  if (held_ && SameRotation(built_, texture.Rotation())) return degrees_;
  C3dVector angles;
  C3dQuaternion::GetEuler(texture.Rotation(), angles);
  for (int32_t i = 0; i < 3; ++i) angles[i] *= kDegreesPerRadian;
  return angles;
}

void CTransformAngles::Set(C3dBaseTexture& texture, const C3dVector& degrees) {
  C3dVector radians;
  for (int32_t i = 0; i < 3; ++i) radians[i] = degrees[i] * kRadiansPerDegree;
  C3dQuaternion::FromEuler(radians, built_);
  texture.SetRotation(built_);
  degrees_ = degrees;
  held_ = true;
}
