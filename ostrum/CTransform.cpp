/*
 * Builds a placement's matrix and its inverse from one shared rotation. The position goes in the
 * fourth row, so a row vector is rotated first and moved afterwards.
 */
#include "ostrum/CTransform.h"

#include <cmath>

namespace {

// Rx(a) * Ry(b) * Rz(c) for row vectors.
CMatrix Rotation(const CVector& e) {
  const float ca = std::cos(e.x), sa = std::sin(e.x);
  const float cb = std::cos(e.y), sb = std::sin(e.y);
  const float cc = std::cos(e.z), sc = std::sin(e.z);
  CMatrix r;
  // A turn of 90 degrees about z alone makes the first row (0, 1, 0), so x turns towards y.
  r.m[0][0] = cb * cc;
  r.m[0][1] = cb * sc;
  r.m[0][2] = -sb;
  r.m[1][0] = sa * sb * cc - ca * sc;
  r.m[1][1] = sa * sb * sc + ca * cc;
  r.m[1][2] = sa * cb;
  r.m[2][0] = ca * sb * cc + sa * sc;
  r.m[2][1] = ca * sb * sc - sa * cc;
  r.m[2][2] = ca * cb;
  return r;
}

}  // namespace

CMatrix CTransform::Matrix() const {
  CMatrix m = Rotation(euler_);
  m.m[3][0] = position_.x;
  m.m[3][1] = position_.y;
  m.m[3][2] = position_.z;
  return m;
}

CMatrix CTransform::InverseMatrix() const {
  // A rotation's inverse is its transpose; the position moves back through it.
  const CMatrix r = Rotation(euler_);
  CMatrix inv;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inv.m[i][j] = r.m[j][i];
  const float p[3] = {position_.x, position_.y, position_.z};
  // The move is undone before the turn: without rotation, position (1, 2, 3) gives (-1, -2, -3).
  for (int j = 0; j < 3; ++j) inv.m[3][j] = -(p[0] * inv.m[0][j] + p[1] * inv.m[1][j] + p[2] * inv.m[2][j]);
  return inv;
}
