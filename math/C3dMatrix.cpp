/*
 * Implements the affine transform for row vectors: products, inverses, in-place changes, and
 * conversion to and from quaternions and Euler angles. The fourth column is implied as 0, 0, 0, 1,
 * so points pick up the translation row and vectors do not. Inverse combines Determinant and
 * Adjoint and scales the result. The in-place rotations act on columns, which places them after
 * the transform already held.
 */
#include "math/C3dMatrix.h"

#include <algorithm>
#include <cmath>

#include "math/C3dQuaternion.h"
#include "math/CMath.h"

C3dMatrix& C3dMatrix::SetIdentity() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = (r == c) ? 1.0 : 0.0;
  return *this;
}

void C3dMatrix::Multiply(const C3dMatrix& a, const C3dMatrix& b, C3dMatrix& out) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
  // The translation of a goes through b as a point, which is why b's own translation is added here
  // and not in the rows above.
  for (int c = 0; c < 3; ++c)
    out.m[3][c] = a.m[3][0] * b.m[0][c] + a.m[3][1] * b.m[1][c] + a.m[3][2] * b.m[2][c] + b.m[3][c];
}

C3dMatrix& C3dMatrix::operator*=(const C3dMatrix& b) {
  const C3dMatrix a = *this;  // Multiply writes in place
  Multiply(a, b, *this);
  return *this;
}

C3dMatrix operator*(const C3dMatrix& a, const C3dMatrix& b) {
  C3dMatrix out;
  C3dMatrix::Multiply(a, b, out);
  return out;
}

C3dVector operator*(const C3dVector& p, const C3dMatrix& M) {
  C3dVector out;
  return M.TransformPoint(p, out);
}

C3dVector& C3dMatrix::TransformPoint(const C3dVector& p, C3dVector& out) const {
  return TransformPointInline(p, out);
}

C3dVector& C3dMatrix::TransformVector(const C3dVector& v, C3dVector& out) const {
  return TransformVectorInline(v, out);
}

C3dVector& C3dMatrix::Apply(C3dVector& out, const C3dVector& v, uint8_t isPoint) const {
  return isPoint ? TransformPoint(v, out) : TransformVector(v, out);
}

C3dVector& C3dMatrix::TransformNormal(C3dVector& out, const C3dVector& v) const {
  // The input is read in full before the first write, so out may be v.
  const double x = v.x, y = v.y, z = v.z;
  out.x = m[0][0] * x + m[0][1] * y + m[0][2] * z;
  out.y = m[1][0] * x + m[1][1] * y + m[1][2] * z;
  out.z = m[2][0] * x + m[2][1] * y + m[2][2] * z;
  return out;
}

double C3dMatrix::Determinant() const {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

C3dMatrix& C3dMatrix::Adjoint(C3dMatrix& out) const {
  // Built in a local because out may be this matrix, whose entries are read to the end.
  C3dMatrix a;
  a.m[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  a.m[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  a.m[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  a.m[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  a.m[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  a.m[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  a.m[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  a.m[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  a.m[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  // Minus the translation times the adjoint, not yet divided by the determinant, like the rows
  // above it.
  for (int c = 0; c < 3; ++c) a.m[3][c] = -(m[3][0] * a.m[0][c] + m[3][1] * a.m[1][c] + m[3][2] * a.m[2][c]);
  out = a;
  return out;
}

C3dMatrix& C3dMatrix::Inverse(C3dMatrix& out, bool* invertible) const {
  const double det = Determinant();
  const double r = 1.0 / det;
  // The finite test also catches a determinant that is NaN or too small: 1e-310 is not 0, but its
  // reciprocal overflows.
  const bool ok = det != 0.0 && std::isfinite(r);
  if (invertible) *invertible = ok;
  if (!ok) {
    // Read before SetIdentity, which would wipe them when out is this matrix.
    const double tx = m[3][0], ty = m[3][1], tz = m[3][2];
    out.SetIdentity();
    out.m[3][0] = -tx;
    out.m[3][1] = -ty;
    out.m[3][2] = -tz;
    return out;
  }
  Adjoint(out);
  // Runs over four rows, since Adjoint leaves the translation row lacking the same factor.
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) out.m[i][c] *= r;
  return out;
}

C3dMatrix& C3dMatrix::Scale(double sx, double sy, double sz) {
  // Row 3 is left out, so the translation keeps its length, unlike in the rotations below, which
  // turn it too.
  for (int r = 0; r < 3; ++r) {
    m[r][0] *= sx;
    m[r][1] *= sy;
    m[r][2] *= sz;
  }
  return *this;
}

C3dMatrix& C3dMatrix::Translate(double dx, double dy, double dz) {
  m[3][0] += dx;
  m[3][1] += dy;
  m[3][2] += dz;
  return *this;
}

C3dMatrix& C3dMatrix::RotateY(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (auto& row : m) {
    // Both old values are needed for both results, so they are saved first. At 90 degrees the row
    // (1, 0, 0) becomes (0, 0, -1).
    const double x = row[0], z = row[2];
    row[0] = x * c + z * s;
    row[2] = z * c - x * s;
  }
  return *this;
}

C3dMatrix& C3dMatrix::RotateX(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (auto& row : m) {
    // At 90 degrees the row (0, 1, 0) becomes (0, 0, -1), where AxisRotation about x with the same
    // angle gives (0, 0, 1).
    const double y = row[1], z = row[2];
    row[1] = y * c + z * s;
    row[2] = z * c - y * s;
  }
  return *this;
}

void C3dMatrix::AxisRotation(const C3dVector& n, double angle, C3dMatrix& out) {
  // Blends cosine, sine and the outer product of n with itself. For n = (0, 0, 1) and 90 degrees,
  // m[0][1] is 1, so x turns to y. An n of another length does not give a rotation.
  const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
  const double x = n.x, y = n.y, z = n.z;
  out.m[0][0] = c + k * x * x;
  out.m[0][1] = k * x * y + s * z;
  out.m[0][2] = k * x * z - s * y;
  out.m[1][0] = k * x * y - s * z;
  out.m[1][1] = c + k * y * y;
  out.m[1][2] = k * y * z + s * x;
  out.m[2][0] = k * x * z + s * y;
  out.m[2][1] = k * y * z - s * x;
  out.m[2][2] = c + k * z * z;
  out.m[3][0] = out.m[3][1] = out.m[3][2] = 0.0;
}

void C3dMatrix::DirectionalScale(const C3dVector& p, const C3dVector& n, double s, C3dMatrix& out) {
  // The linear part is the identity less k times the outer product of n: s = 1 changes nothing, 0
  // flattens onto the plane and -1 mirrors.
  const double k = 1.0 - s;
  const double nv[3] = {n.x, n.y, n.z};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.m[i][j] = (i == j ? 1.0 : 0.0) - k * nv[i] * nv[j];
  // This translation holds the plane still. With n = (0, 0, 1), p.z = 2 and s = 0.5 it is 1, so z
  // = 2 stays 2 and z = 4 becomes 3.
  const double pn = k * (p.x * n.x + p.y * n.y + p.z * n.z);
  for (int j = 0; j < 3; ++j) out.m[3][j] = pn * nv[j];
}

void C3dMatrix::OuterProduct(const C3dVector& a, const C3dVector& b, C3dMatrix& out) {
  const double av[3] = {a.x, a.y, a.z}, bv[3] = {b.x, b.y, b.z};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.m[i][j] = av[i] * bv[j];
  out.m[3][0] = out.m[3][1] = out.m[3][2] = 0.0;
}

C3dMatrix& C3dMatrix::SetRotation(const C3dQuaternion& q) {
  // q must have unit length, or the result is no pure rotation. Positive z and w make m[0][1]
  // negative, the opposite turn to a positive angle in AxisRotation; GetRotation reads the same
  // convention back.
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  m[0][0] = 1 - 2 * y * y - 2 * z * z;
  m[0][1] = 2 * x * y - 2 * w * z;
  m[0][2] = 2 * x * z + 2 * w * y;
  m[1][0] = 2 * x * y + 2 * w * z;
  m[1][1] = 1 - 2 * x * x - 2 * z * z;
  m[1][2] = 2 * y * z - 2 * w * x;
  m[2][0] = 2 * x * z - 2 * w * y;
  m[2][1] = 2 * y * z + 2 * w * x;
  m[2][2] = 1 - 2 * x * x - 2 * y * y;
  m[3][0] = m[3][1] = m[3][2] = 0.0;
  return *this;
}

void C3dMatrix::GetRotation(C3dQuaternion& out) const {
  const double trace = m[0][0] + m[1][1] + m[2][2];
  // For a rotation the trace is 4w² - 1, so here w is at least 0.5 and dividing by s is well
  // conditioned. The identity has trace 3, giving s = 2 and w = 1.
  if (trace >= 0.0) {
    const double s = CMath::sqrt_(trace + 1.0);
    const double h = 0.5 / s;
    out.w = s / 2;
    out.x = h * (m[2][1] - m[1][2]);
    out.y = h * (m[0][2] - m[2][0]);
    out.z = h * (m[1][0] - m[0][1]);
    return;
  }
  // w is small here, so the largest diagonal entry picks the largest of x, y and z as divisor
  // instead. A half turn about x has diagonal 1, -1, -1, which gives i = 0, s = 2, x = 1 and w =
  // 0.
  int i = 0;
  if (m[1][1] > m[0][0]) i = 1;
  if (m[2][2] > m[i][i]) i = 2;
  const int j = (i + 1) % 3, k = (j + 1) % 3;
  const double s = CMath::sqrt_(m[i][i] - (m[k][k] + m[j][j]) + 1.0);
  const double h = 0.5 / s;
  double v[3];
  v[i] = s / 2;
  v[j] = h * (m[i][j] + m[j][i]);
  v[k] = h * (m[i][k] + m[k][i]);
  out.x = v[0];
  out.y = v[1];
  out.z = v[2];
  out.w = h * (m[k][j] - m[j][k]);
}

void C3dMatrix::GetEuler(C3dVector& out) const {
  // Rounding can push the entry just past 1, where asin would return NaN.
  const double m21 = std::clamp(m[2][1], -1.0, 1.0);
  out.x = std::asin(-m21);
  out.y = std::atan2(m[2][0], m[2][2]);
  out.z = std::atan2(m[0][1], m[1][1]);
}
