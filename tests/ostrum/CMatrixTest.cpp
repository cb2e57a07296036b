/*
 * Checks the matrix class by sending single points through it and comparing where they land.
 * Apply() copies a point into the float array that ApplyTo() changes in place, and ExpectNear()
 * compares the result within a small tolerance. The cases fix the order of a product, the
 * translation switch and the two projections.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ostrum/CMatrix.h"

namespace {

struct Point {
  float x, y, z;
};

Point Apply(const CMatrix& m, Point p, int translation = 1) {
  float v[3] = {p.x, p.y, p.z};
  m.ApplyTo(v, translation);
  return {v[0], v[1], v[2]};
}

void ExpectNear(Point a, Point b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(CMatrix, ApplyToTranslatesOnlyWhenAsked) {
  // The scale comes first, so the offset is not scaled: x is 1 * 2 + 10 = 12, and 2 once the
  // translation is left out.
  CMatrix m = CMatrix::Product(CMatrix::Scale(2, 3, 4), CMatrix::Translation(10, 20, 30));
  ExpectNear(Apply(m, {1, 1, 1}, 1), {12, 23, 34}, "with translation");
  ExpectNear(Apply(m, {1, 1, 1}, 0), {2, 3, 4}, "without translation");
}

TEST(CMatrix, ProductAppliesTheFirstMatrixFirst) {
  const CMatrix scale = CMatrix::Scale(2, 2, 2), move = CMatrix::Translation(1, 0, 0);
  ExpectNear(Apply(CMatrix::Product(scale, move), {1, 0, 0}), {3, 0, 0}, "scale then move");
  // Moving first gives (1 + 1) * 2 = 4, against 1 * 2 + 1 = 3 above.
  ExpectNear(Apply(CMatrix::Product(move, scale), {1, 0, 0}), {4, 0, 0}, "move then scale");
  EXPECT_EQ(CMatrix::Product(CMatrix(), move), move);
  EXPECT_EQ(CMatrix::Product(move, CMatrix()), move);
}

// Camera space looks along +z: the near plane maps to depth -1, the far plane to +1, and a point
// on the edge of the vertical field of view to y = 1.
TEST(CMatrix, PerspectiveMapsTheFrustumOntoClipSpace) {
  const float angle = 1.0f, aspect = 2.0f, nearPlane = 0.5f, farPlane = 100.0f;
  CMatrix p = CMatrix::Perspective(angle, aspect, nearPlane, farPlane);
  const float half = std::tan(angle / 2);
  struct {
    Point camera, ndc;
  } cases[] = {
      {{0, 0, nearPlane}, {0, 0, -1}},
      {{0, 0, farPlane}, {0, 0, 1}},
      {{0, half * 10, 10}, {0, 1, 0}},
      {{aspect * half * 10, 0, 10}, {1, 0, 0}},
  };
  for (auto c : cases) {
    // The edge points reach 1 only if ApplyTo() also divides by the distance, here 10.
    Point ndc = Apply(p, c.camera);
    EXPECT_NEAR(ndc.x, c.ndc.x, 1e-4f);
    EXPECT_NEAR(ndc.y, c.ndc.y, 1e-4f);
    // A depth of 0 in the table means "not compared": the two edge points lie 10 ahead, where the
    // depth is about 0.91.
    if (c.ndc.z != 0) {
      EXPECT_NEAR(ndc.z, c.ndc.z, 1e-4f);
    }
  }
}

TEST(CMatrix, OrthographicMapsItsBoxCorners) {
  CMatrix o = CMatrix::Orthographic(0, 200, 100, 0, -1, 1);  // pixel rows counted downwards
  ExpectNear(Apply(o, {0, 0, -1}), {-1, 1, -1}, "top left near");
  ExpectNear(Apply(o, {200, 100, 1}), {1, -1, 1}, "bottom right far");
  ExpectNear(Apply(o, {100, 50, 0}), {0, 0, 0}, "centre");
}

}  // namespace
