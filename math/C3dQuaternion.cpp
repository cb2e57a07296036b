/*
 * Builds, combines and converts quaternions. Axis rotations are the building blocks: FromEuler
 * makes three of them and joins them through SetProduct, while GetEuler goes back by way of the
 * matrix from GetMatrix. SetIdentity and the axis setters clear spins, but SetProduct, Normalize,
 * Invert, Slerp and SetRandom leave it as it was, so a caller that reads it afterwards must have
 * set it.
 */
#include "math/C3dQuaternion.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"

void C3dQuaternion::SetIdentity() {
  x = y = z = 0.0;
  w = 1.0;
  spins = 0.0f;
}

void C3dQuaternion::SetAxisRotation(int axis, const double& angle) {
  const double s = std::sin(angle / 2);
  w = std::cos(angle / 2);
  x = axis == 0 ? s : 0.0;
  y = axis == 1 ? s : 0.0;
  z = axis == 2 ? s : 0.0;
  spins = 0.0f;
}

bool C3dQuaternion::SetAxisAngle(const C3dVector& axis, const double& angle) {
  spins = 0.0f;
  w = std::cos(angle / 2);
  x = axis.x;
  y = axis.y;
  z = axis.z;
  const double len = CMath::sqrt_(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  if (len > -1e-10 && len < 1e-10) return false;
  // Dividing by the length lets the axis have any size: axis (0, 0, 2) with angle π gives len 2
  // and k 0.5, hence z = 1 and w ≈ 0.
  const double k = std::sin(angle / 2) / len;
  x *= k;
  y *= k;
  z *= k;
  return true;
}

void C3dQuaternion::Normalize() {
  // A zero quaternion has no direction: it is left as it is rather than turned into NaN.
  const double len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len == 0.0) return;
  x /= len;
  y /= len;
  z /= len;
  w /= len;
}

// Conjugate over squared norm, so a quaternion that is not of unit length inverts too: (0, 0, 0,
// 2) has n = 4 and becomes (0, 0, 0, 0.5).
bool C3dQuaternion::Invert() {
  const double n = x * x + y * y + z * z + w * w;
  if (n > -1e-10 && n < 1e-10) return false;
  x = -x / n;
  y = -y / n;
  z = -z / n;
  w = w / n;
  return true;
}

void C3dQuaternion::SetProduct(const C3dQuaternion& a, const C3dQuaternion& b) {
  const double nx = a.x * b.w + b.x * a.w + (a.y * b.z - a.z * b.y);
  const double ny = a.y * b.w + b.y * a.w + (a.z * b.x - a.x * b.z);
  const double nz = a.z * b.w + b.z * a.w + (a.x * b.y - a.y * b.x);
  const double nw = a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z);
  x = nx;
  y = ny;
  z = nz;
  w = nw;
}

C3dQuaternion& C3dQuaternion::operator*=(const C3dQuaternion& b) {
  SetProduct(*this, b);  // SetProduct reads everything before it writes
  return *this;
}

void C3dQuaternion::DotXYZ(const C3dQuaternion& a, const C3dQuaternion& b, double& out) {
  out = a.x * b.x + a.y * b.y + a.z * b.z;
}

void C3dQuaternion::SetRandom() {
  CRndSeed& seed = CMath::gs();
  const float u1 = float(CMath::randomu_(seed)) * CMath::rscale();
  const float u2 = float(CMath::randomu_(seed)) * CMath::rscale();
  const float u3 = float(CMath::randomu_(seed)) * CMath::rscale();
  const double t1 = u2 * CMath::_2pi_;
  const double t2 = u3 * CMath::pi_;
  // Since r² + u1² = 1, the four squares add up to sin² t2 + cos² t2 = 1 and no Normalize is
  // needed.
  const double r = CMath::sqrt_(1.0 - double(u1) * u1);
  const double s2 = std::sin(t2);
  x = r * s2 * std::cos(t1);
  y = r * s2 * std::sin(t1);
  z = u1 * s2;
  w = std::cos(t2);
}

void C3dQuaternion::Slerp(const double& t, const C3dQuaternion& a, const C3dQuaternion& b, float turns) {
  double c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const bool flip = c < 0.0;
  // b and −b are the same rotation, so a negative dot product is answered by negating the weight
  // of b below.
  if (flip) c = -c;
  double w0, w1;
  // Nearly equal ends would divide by a sine close to 0. A c rounded to just above 1 also lands
  // here and never reaches acos.
  if (1.0 - c < 1e-10) {
    w0 = 1.0 - t;
    w1 = t;
  } else {
    const double theta = std::acos(c);
    const double r = 1.0 / std::sin(theta);
    // With turns = 1 and t = 1, w0 is sin(−π) · r = 0 and w1 is sin(theta + π) · r = −1: the path
    // ends at −b, the same rotation.
    const double phi = theta + turns * CMath::pi_;
    w0 = std::sin(theta - t * phi) * r;
    w1 = std::sin(t * phi) * r;
  }
  if (flip) w1 = -w1;
  // a or b may be this quaternion
  const double nx = w0 * a.x + w1 * b.x, ny = w0 * a.y + w1 * b.y;
  const double nz = w0 * a.z + w1 * b.z, nw = w0 * a.w + w1 * b.w;
  x = nx;
  y = ny;
  z = nz;
  w = nw;
}

void C3dQuaternion::FromEuler(const C3dVector& angles, C3dQuaternion& out) {
  C3dQuaternion qx, qy, qz;
  // The angles are negated because a quaternion made from θ has the matrix of a turn by −θ.
  qx.SetAxisRotation(0, -angles.x);
  qy.SetAxisRotation(1, -angles.y);
  qz.SetAxisRotation(2, -angles.z);
  out.SetProduct(qx, qy);
  out *= qz;
  out.spins = 0.0f;
}

void C3dQuaternion::GetEuler(const C3dQuaternion& q, C3dVector& out) {
  C3dMatrix mat;
  q.GetMatrix(mat);
  const auto& m = mat.m;
  if (std::fabs(std::fabs(m[0][2]) - 1.0) >= 1e-10) {
    out.y = std::asin(-m[0][2]);
    out.x = std::atan2(m[1][2], m[2][2]);
    out.z = std::atan2(m[0][1], m[0][0]);
  } else {
    // y at ±π/2 leaves only x − z (y = +π/2) or x + z (y = −π/2) determined; z is taken as 0.
    // Row 1 then holds (sin x, cos x) for +π/2 but (−sin x, cos x) for −π/2.
    const bool down = m[0][2] >= 0.0;
    out.x = std::atan2(down ? -m[1][0] : m[1][0], m[1][1]);
    out.z = 0.0;
    out.y = down ? -CMath::pi_ / 2 : CMath::pi_ / 2;
  }
}

void C3dQuaternion::GetMatrix(C3dMatrix& out) const { out.SetRotation(*this); }
