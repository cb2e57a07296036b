#include <gtest/gtest.h>

#include <cmath>

#include "math/C3dMatrix.h"
#include "objects/CUnitCircle.h"
#include "objects/CUnitCone.h"
#include "objects/CUnitCylinder.h"
#include "ShapeTestSupport.h"

namespace {

// A random placement: scale, a turn about a random axis and a shift.
C3dMatrix RandomBoundsPlacement() {
  C3dMatrix scale, turn, m;
  scale.SetIdentity();
  scale.Scale(RandomIn(0.2, 3), RandomIn(0.2, 3), RandomIn(0.2, 3));
  C3dVector axis = RandomPoint(1.0);
  if (axis.LengthSq() < 1e-4) axis = C3dVector(0, 1, 0);
  C3dMatrix::AxisRotation(axis * (1.0 / std::sqrt(axis.LengthSq())), RandomIn(0, 6.28), turn);
  C3dMatrix::Multiply(scale, turn, m);
  m.m[3][0] = RandomIn(-5, 5);
  m.m[3][1] = RandomIn(-5, 5);
  m.m[3][2] = RandomIn(-5, 5);
  return m;
}

// Points of the true outline of a round shape: rims at the given heights, and the cone's apex.
struct Outline {
  double heights[2];
  int rims;
  bool apex;
};

void CheckBoxHoldsOutlineTightly(void (*bounds)(C3dBox&, const C3dMatrix&), const Outline& outline) {
  for (int trial = 0; trial < 50; ++trial) {
    const C3dMatrix m = RandomBoundsPlacement();
    C3dBox box;
    bounds(box, m);
    C3dBox reached(C3dVector(CLocalHit::kNone), C3dVector(-CLocalHit::kNone));
    for (int r = 0; r < outline.rims; ++r)
      for (int i = 0; i < 3600; ++i) {
        const double a = i * (6.283185307179586 / 3600);
        C3dVector p;
        m.TransformPoint(C3dVector(std::sin(a), outline.heights[r], std::cos(a)), p);
        reached.Extend(p);
      }
    if (outline.apex) {
      C3dVector p;
      reached.Extend(m.TransformPoint(C3dVector(0, 1, 0), p));
    }
    const double tol = 1e-9;
    EXPECT_LE(box.min.x, reached.min.x + tol);
    EXPECT_LE(box.min.y, reached.min.y + tol);
    EXPECT_LE(box.min.z, reached.min.z + tol);
    EXPECT_GE(box.max.x, reached.max.x - tol);
    EXPECT_GE(box.max.y, reached.max.y - tol);
    EXPECT_GE(box.max.z, reached.max.z - tol);
    // Tight: no more than the sampling's own shortfall beyond the outline.
    const double slack = 1e-5 * 10;
    EXPECT_GE(box.min.x, reached.min.x - slack);
    EXPECT_GE(box.min.y, reached.min.y - slack);
    EXPECT_LE(box.max.z, reached.max.z + slack);
  }
}

TEST(RoundBounds, ExactBoxHoldsEveryPointOfTheOutline) {
  QSrand(2024);
  CheckBoxHoldsOutlineTightly(CUnitCircle::WorldBounds, {{0, 0}, 1, false});
  CheckBoxHoldsOutlineTightly(CUnitCone::WorldBounds, {{-1, 0}, 1, true});
  CheckBoxHoldsOutlineTightly(CUnitCylinder::WorldBounds, {{1, -1}, 2, false});
}

TEST(RoundBounds, TurnedDiscReachesBeyondTheSampledPolygon) {
  // Turned by 7.5 degrees about y, a 24-gon sampled every 15 degrees misses the extreme point
  // of the rim; the exact box does not.
  C3dMatrix m;
  C3dMatrix::AxisRotation(C3dVector(0, 1, 0), 7.5 * 3.141592653589793 / 180, m);
  C3dBox box;
  CUnitCircle::WorldBounds(box, m);
  EXPECT_NEAR(box.max.x, 1.0, 1e-12);
  EXPECT_NEAR(box.min.z, -1.0, 1e-12);
  EXPECT_EQ(box.min.y, 0.0);
  EXPECT_EQ(box.max.y, 0.0);
  CUnitCylinder::WorldBounds(box, m);
  EXPECT_NEAR(box.max.x, 1.0, 1e-12);
  EXPECT_EQ(box.max.y, 1.0);
  EXPECT_EQ(box.min.y, -1.0);
}

}  // namespace
