/*
 * Builds and combines the 4 x 4 matrices that place, view and project points, and takes such a
 * matrix apart again. Every builder starts from the identity and overwrites only the entries it
 * needs. Points are row vectors, so a product reads left to right in the order the steps apply.
 */
#include "ostrum/CMatrix.h"

#include <cmath>

CMatrix::CMatrix() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

CMatrix CMatrix::Translation(float x, float y, float z) {
  CMatrix t;
  t.m[3][0] = x;
  t.m[3][1] = y;
  t.m[3][2] = z;
  return t;
}

CMatrix CMatrix::Scale(float x, float y, float z) {
  CMatrix s;
  s.SetScale(x, y, z);
  return s;
}

CMatrix CMatrix::Perspective(float verticalAngle, float aspect, float nearPlane, float farPlane) {
  CMatrix p;
  const float f = 1.0f / std::tan(verticalAngle * 0.5f);
  const float depth = farPlane - nearPlane;
  p.m[0][0] = f / aspect;
  p.m[1][1] = f;
  // With w = z, near comes out at depth -1 and far at +1. For near 1 and far 3 the entries are 2
  // and -3: z = 1 gives -1 / 1, z = 3 gives 3 / 3. Equal planes would divide by zero.
  p.m[2][2] = (farPlane + nearPlane) / depth;
  p.m[2][3] = 1.0f;  // w = z: the camera looks along +z
  p.m[3][2] = -2.0f * farPlane * nearPlane / depth;
  p.m[3][3] = 0.0f;
  return p;
}

CMatrix CMatrix::Orthographic(float left, float right, float bottom, float top, float nearPlane,
                              float farPlane) {
  CMatrix o;
  o.m[0][0] = 2.0f / (right - left);
  o.m[1][1] = 2.0f / (top - bottom);
  o.m[2][2] = 2.0f / (farPlane - nearPlane);
  o.m[3][0] = -(right + left) / (right - left);
  o.m[3][1] = -(top + bottom) / (top - bottom);
  o.m[3][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  return o;
}

CMatrix CMatrix::Product(const CMatrix& first, const CMatrix& second) {
  // The sum goes into a matrix of its own, so the result may be assigned to either factor.
  CMatrix p;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += first.m[r][k] * second.m[k][c];
      p.m[r][c] = sum;
    }
  return p;
}

void CMatrix::SetScale(float x, float y, float z) {
  m[0][0] = x;
  m[1][1] = y;
  m[2][2] = z;
}

void CMatrix::ApplyTo(float v[3], int translation) const {
  const float x = v[0], y = v[1], z = v[2];
  float out[3];
  for (int c = 0; c < 3; ++c) {
    out[c] = x * m[0][c] + y * m[1][c] + z * m[2][c];
    if (translation) out[c] += m[3][c];
  }
  if (translation) {
    const float w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    // A w of 0 has no finite point, so the undivided coordinates are kept.
    if (w != 1.0f && w != 0.0f)
      for (float& o : out) o /= w;
  }
  v[0] = out[0];
  v[1] = out[1];
  v[2] = out[2];
}

void CMatrix::GetInfo(CVector& angles, CVector& scale, CPosition& position) const {
  float r[3][3];
  float s[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
    // A row of length 0 has no direction; the identity's row stands in and avoids dividing by
    // zero.
    for (int j = 0; j < 3; ++j) r[i][j] = s[i] > 0.0f ? m[i][j] / s[i] : (i == j ? 1.0f : 0.0f);
  }
  scale.Set(s[0], s[1], s[2]);
  position.Set(m[3][0], m[3][1], m[3][2]);
  // r = Rx(a) * Ry(b) * Rz(c): r[0][2] = -sin b.
  const float sb = std::fmax(-1.0f, std::fmin(1.0f, -r[0][2]));
  const float b = std::asin(sb);
  float a, c;
  if (std::fabs(sb) < 0.99999f) {
    a = std::atan2(r[1][2], r[2][2]);
    c = std::atan2(r[0][1], r[0][0]);
  } else {
    // Looking straight along y: only a + c (or a - c) is fixed; c takes 0.
    c = 0.0f;
    // With c = 0 the middle row and column keep only a: r[1][1] = cos a and r[2][1] = -sin a.
    a = std::atan2(-r[2][1], r[1][1]);
  }
  angles.Set(a, b, c);
}
