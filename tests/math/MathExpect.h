#pragma once
// Comparisons shared by the math tests.
#include <gtest/gtest.h>

#include "math/C3dMatrix.h"
#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"

inline constexpr double kTol = 1e-12;

inline void ExpectVecNear(const C3dVector& a, const C3dVector& b, double tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

inline void ExpectMatNear(const C3dMatrix& a, const C3dMatrix& b, double tol = kTol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "entry " << r << "," << c;
}

inline C3dMatrix Identity() {
  C3dMatrix m;
  return m.SetIdentity();
}

// A matrix with rotation, uneven scale, shear and translation: every entry non-trivial.
inline C3dMatrix General() {
  const double v[4][3] = {{0.8, 0.3, -0.2}, {-0.4, 1.7, 0.5}, {0.25, -0.6, 2.2}, {3.0, -1.5, 0.75}};
  C3dMatrix m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = v[r][c];
  return m;
}
