/*
 * Checks the 4×3 affine matrix type against hand-computed values and algebraic identities. Points
 * are row vectors: rows 0 to 2 hold the linear part, row 3 the translation, and in a product the
 * left factor acts first. The tests build on one another's conventions: point transforms are
 * pinned to written-out sums, products to chained transforms, and the in-place rotations and the
 * inverse to products. Matrices come from the shared General and Identity helpers or from Axis,
 * and a tolerance of 0.0 marks results that must be exact.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "tests/math/MathExpect.h"

namespace {

const double kHalfPi = CMath::pi_ / 2;
const C3dVector kX(1.0, 0.0, 0.0), kY(0.0, 1.0, 0.0), kZ(0.0, 0.0, 1.0);

// Returns by value what AxisRotation writes through its output argument, so a rotation can stand
// inside an expression or a table. A positive angle about z takes x towards y.
C3dMatrix Axis(const C3dVector& n, double angle) {
  C3dMatrix m;
  C3dMatrix::AxisRotation(n, angle, m);
  return m;
}

// Row 3 is the translation, so subtracting Row(m, 3) from a transformed point leaves the purely
// linear result.
C3dVector Row(const C3dMatrix& m, int r) { return C3dVector(m.m[r][0], m.m[r][1], m.m[r][2]); }

TEST(Matrix, PointVectorAndNormalTransforms) {
  const C3dMatrix m = General();
  const C3dVector p(2.0, -1.0, 0.5);
  C3dVector out;
  // x' = x·m00 + y·m10 + z·m20 + m30, and likewise per column.
  const C3dVector expected(2 * 0.8 + 0.4 + 0.5 * 0.25 + 3.0, 2 * 0.3 - 1.7 - 0.5 * 0.6 - 1.5,
                           -2 * 0.2 - 0.5 + 0.5 * 2.2 + 0.75);
  // The returned reference must be the output argument itself; nested calls such as the one in
  // ProductsApplyLeftFirst rely on it. The expected point works out to (5.125, -2.9, 0.95).
  EXPECT_EQ(&m.TransformPoint(p, out), &out);
  ExpectVecNear(out, expected);
  ExpectVecNear(p * m, expected);
  // The last argument of Apply weights the translation row: 1 treats p as a point, 0 as a
  // direction.
  ExpectVecNear(m.Apply(out, p, 1), expected);
  ExpectVecNear(m.TransformVector(p, out), expected - Row(m, 3));
  ExpectVecNear(m.Apply(out, p, 0), expected - Row(m, 3));
  // The transpose: component i is row i dotted with v.
  m.TransformNormal(out, p);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((&out.x)[i], Dot(Row(m, i), p), kTol);
  // In place: out may be the input.
  C3dVector q = p;
  // Aliasing works only if all three input components are read before the first one is written.
  ExpectVecNear(m.TransformPoint(q, q), expected);
}

TEST(Matrix, ProductsApplyLeftFirst) {
  C3dMatrix a = General(), b = Axis(C3dVector(0.0, 0.6, 0.8), 0.9).Translate(1.0, 2.0, 3.0);
  C3dMatrix ab;
  C3dMatrix::Multiply(a, b, ab);
  ExpectMatNear(Identity() * a, a);
  ExpectMatNear(a * Identity(), a);
  const C3dVector p(0.3, -4.0, 2.0);
  C3dVector viaA, viaAB, viaBoth;
  // The inner call fills viaA and hands it on, so b acts on the point a has already moved. This
  // fixes the meaning of Multiply(a, b): a first, then b.
  b.TransformPoint(a.TransformPoint(p, viaA), viaBoth);
  ExpectVecNear(ab.TransformPoint(p, viaAB), viaBoth);
  ExpectMatNear(a * b, ab);
  C3dMatrix c = a;
  c *= b;
  ExpectMatNear(c, ab);
  c = a;
  c.Concat(b);
  ExpectMatNear(c, ab);
  // Not commutative: a check that the order is not swapped.
  EXPECT_GT(std::fabs((b * a).m[3][0] - ab.m[3][0]), 0.1);
}

TEST(Matrix, RotationTable) {
  struct Case {
    const char* what;
    C3dMatrix m;
    C3dVector in, out;
  };
  // Each table entry rotates a copy of this matrix, because RotateX and RotateY change the object
  // they are called on.
  C3dMatrix id = Identity();
  const Case cases[] = {
      // clang-format off
      {"RotateY turns the x row", C3dMatrix(id).RotateY(kHalfPi), kX, C3dVector(0, 0, -1)},
      {"RotateX turns the y row", C3dMatrix(id).RotateX(kHalfPi), kY, C3dVector(0, 0, -1)},
      {"RotateY keeps y", C3dMatrix(id).RotateY(0.4), kY, kY},
      {"RotateX turns z to +y", C3dMatrix(id).RotateX(kHalfPi), kZ, C3dVector(0, 1, 0)},
      {"about z, +90", Axis(kZ, kHalfPi), kX, kY},
      {"about x, +90", Axis(kX, kHalfPi), kY, kZ},
      {"about y, +90", Axis(kY, kHalfPi), kZ, kX},
      {"about z, 180", Axis(kZ, CMath::pi_), kX, C3dVector(-1, 0, 0)},
      {"about the diagonal, 120", Axis(C3dVector(1, 1, 1) * (1 / std::sqrt(3.0)), 2 * CMath::pi_ / 3), kX, kY},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C3dVector out;
    ExpectVecNear(c.m.TransformPoint(c.in, out), c.out);
    // A determinant of +1 rules out a mirrored result, which a single transformed point could not
    // reveal.
    EXPECT_NEAR(c.m.Determinant(), 1.0, kTol);
  }
}

// RotateY turns the same way as the axis rotation about y, but RotateX turns the opposite way:
// RotateX(90°) sends y to -z while Axis(kX, 90°) sends y to +z. Hence the minus sign for x.
// Starting from General shows that the translation row is rotated too.
TEST(Matrix, RotateXAndYAreProductsWithAxisRotations) {
  for (double angle : {0.3, -1.2, 2.9}) {
    SCOPED_TRACE(angle);
    C3dMatrix m = General();
    ExpectMatNear(C3dMatrix(m).RotateY(angle), m * Axis(kY, angle));
    ExpectMatNear(C3dMatrix(m).RotateX(angle), m * Axis(kX, -angle));
  }
}

TEST(Matrix, ScaleTranslateAndIdentity) {
  C3dMatrix m = General();
  C3dMatrix s = m;
  s.Scale(2.0, 3.0, -1.0);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(s.m[r][0], m.m[r][0] * 2.0);
    EXPECT_EQ(s.m[r][1], m.m[r][1] * 3.0);
    EXPECT_EQ(s.m[r][2], -m.m[r][2]);
  }
  // Scale leaves the translation alone, unlike a product with a scale matrix: row 3 stays (3,
  // -1.5, 0.75) and does not become (6, -4.5, -0.75).
  ExpectVecNear(Row(s, 3), Row(m, 3), 0.0);
  s = m;
  s.Translate(1.0, -2.0, 0.5);
  ExpectVecNear(Row(s, 3), Row(m, 3) + C3dVector(1.0, -2.0, 0.5), 0.0);
  C3dMatrix id;
  id.LoadIdentity();
  const C3dVector p(5.0, 6.0, 7.0);
  C3dVector out;
  ExpectVecNear(id.TransformPoint(p, out), p, 0.0);
}

TEST(Matrix, InverseTable) {
  struct Case {
    const char* what;
    C3dMatrix m;
  };
  C3dMatrix scale = Identity();
  scale.Scale(2.0, 4.0, 8.0);
  C3dMatrix moved = Identity();
  moved.Translate(3.0, -4.0, 5.0);
  const Case cases[] = {
      {"translation", moved},
      {"scale", scale},
      {"rotation", Axis(C3dVector(0.0, 0.6, 0.8), 1.1).Translate(1.0, 1.0, 1.0)},
      {"general", General()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C3dMatrix inv;
    // Starts as false so that the check below passes only if Inverse itself writes true.
    bool ok = false;
    EXPECT_EQ(&c.m.Inverse(inv, &ok), &inv);
    EXPECT_TRUE(ok);
    // Both orders are tested, so the result has to be a left and a right inverse, translation row
    // included.
    ExpectMatNear(c.m * inv, Identity(), 1e-12);
    ExpectMatNear(inv * c.m, Identity(), 1e-12);
  }
  // The exact values the edge cases name.
  C3dMatrix inv;
  // The success flag is optional and is left out here.
  moved.Inverse(inv);
  ExpectVecNear(Row(inv, 3), C3dVector(-3.0, 4.0, -5.0), 0.0);
  scale.Inverse(inv);
  // The scale factors are powers of two, so their reciprocals are exact in binary and can be
  // compared with EXPECT_EQ.
  EXPECT_EQ(inv.m[0][0], 0.5);
  EXPECT_EQ(inv.m[1][1], 0.25);
  EXPECT_EQ(inv.m[2][2], 0.125);
}

// The adjoint equals the inverse times the determinant, so it needs no division. For General the
// determinant is 3.232 + 0.3015 + 0.037 = 3.5705.
TEST(Matrix, AdjointIsDeterminantTimesInverse) {
  const C3dMatrix m = General();
  C3dMatrix adj;
  m.Adjoint(adj);
  const double det = m.Determinant();
  // Cofactor expansion along the first row, written out independently.
  const double expectedDet =
      0.8 * (1.7 * 2.2 - 0.5 * -0.6) - 0.3 * (-0.4 * 2.2 - 0.5 * 0.25) + -0.2 * (-0.4 * -0.6 - 1.7 * 0.25);
  EXPECT_NEAR(det, expectedDet, kTol);
  C3dMatrix product = m * adj;  // L·adj(L) = det·I, translation t·adj + (−t·adj) = 0
  C3dMatrix scaledId = Identity();
  scaledId.Scale(det, det, det);
  ExpectMatNear(product, scaledId, 1e-12);
}

TEST(Matrix, SingularInverseIsReportedAndFinite) {
  C3dMatrix flat = General();
  // Zeroes column 1 of the linear part, which makes the determinant exactly 0. Row 3 is untouched,
  // so after the Translate it is (4, 0.5, 3.75), the point that the fallback inverse must send
  // back to the origin.
  flat.Scale(1.0, 0.0, 1.0);
  flat.Translate(1.0, 2.0, 3.0);
  ASSERT_EQ(flat.Determinant(), 0.0);
  C3dMatrix inv;
  bool ok = true;
  flat.Inverse(inv, &ok);
  EXPECT_FALSE(ok);
  for (auto& row : inv.m)
    for (double v : row) EXPECT_TRUE(std::isfinite(v));
  // What is left is the inverse of the translation alone.
  C3dVector out;
  ExpectVecNear(inv.TransformPoint(Row(flat, 3), out), C3dVector(0.0, 0.0, 0.0));
  // A determinant so small that its reciprocal overflows counts as singular too.
  C3dMatrix tiny = Identity();
  // The determinant is about 1e-315, still non-zero as a subnormal, but 1e315 is beyond the
  // largest double. Testing the determinant against zero would therefore not be enough.
  tiny.Scale(1e-105, 1e-105, 1e-105);
  tiny.Inverse(inv, &ok);
  EXPECT_FALSE(ok);
}

// Scales space by a factor along the unit normal n, measured from the plane through p. For q the
// signed distance is -1.8 + 3.2 = 1.4, so factor 3 gives 4.2, factor 0 projects onto the plane and
// factor -1 mirrors to -1.4.
TEST(Matrix, DirectionalScale) {
  const C3dVector p(1.0, 2.0, 3.0);
  const C3dVector n = C3dVector(0.0, 0.6, 0.8);
  C3dMatrix m;
  C3dMatrix::DirectionalScale(p, n, 1.0, m);
  ExpectMatNear(m, Identity(), 0.0);
  const C3dVector q(4.0, -1.0, 7.0);
  const double d = Dot(q - p, n);  // signed distance from the plane
  for (double s : {-1.0, 0.0, 0.5, 3.0}) {
    SCOPED_TRACE(s);
    C3dMatrix::DirectionalScale(p, n, s, m);
    C3dVector out;
    m.TransformPoint(q, out);
    EXPECT_NEAR(Dot(out - p, n), s * d, kTol);            // distance scaled by s
    ExpectVecNear(out - n * Dot(out - p, n), q - n * d);  // foot point unchanged
    // The offset (0, 0.8, -0.6) is perpendicular to n, since 0.48 - 0.48 = 0. The point thus lies
    // in the plane and must stay put for any factor.
    ExpectVecNear(m.TransformPoint(p + C3dVector(0.0, 0.8, -0.6), out), p + C3dVector(0.0, 0.8, -0.6));
  }
}

// Entry [i][j] is a[i]·b[j], so row 1 is 2·(-1, 0.5, 4) = (-2, 1, 8). The translation row must
// come out as zeros.
TEST(Matrix, OuterProduct) {
  C3dMatrix m;
  C3dMatrix::OuterProduct(C3dVector(1.0, 2.0, 3.0), C3dVector(-1.0, 0.5, 4.0), m);
  const double a[3] = {1, 2, 3}, b[3] = {-1, 0.5, 4};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], a[i] * b[j]);
  ExpectVecNear(Row(m, 3), C3dVector(0.0, 0.0, 0.0), 0.0);
}

}  // namespace
