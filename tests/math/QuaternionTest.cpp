/*
 * Checks the quaternion type by turning quaternions into matrices and comparing them with axis
 * rotations, whose sense is taken as the reference. Axis-angle quaternions turn opposite to the
 * matrix of the same angle, while Euler angles follow the matrix sense, so signs must not be
 * carried over from one to the other. Further tests cover products, interpolation, both Euler
 * orders, the way back from matrix to quaternion and random rotations. The spins member travels
 * beside the four components: some calls reset it and others must leave it alone, so tests preset
 * it to a recognisable value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/C3dMatrix.h"
#include "math/C3dQuaternion.h"
#include "math/CMath.h"
#include "tests/math/MathExpect.h"

namespace {

const double kPi = CMath::pi_;
const C3dVector kAxisX(1.0, 0.0, 0.0), kAxisY(0.0, 1.0, 0.0), kAxisZ(0.0, 0.0, 1.0);

C3dMatrix AxisMatrix(const C3dVector& n, double angle) {
  C3dMatrix m;
  C3dMatrix::AxisRotation(n, angle, m);
  return m;
}

C3dMatrix MatrixOf(const C3dQuaternion& q) {
  C3dMatrix m;
  q.GetMatrix(m);
  return m;
}

// Compares component by component, so q and -q count as different although they are the same
// rotation; callers for whom the sign is free must align it first. The spins member is not
// compared.
void ExpectQuatNear(const C3dQuaternion& a, const C3dQuaternion& b, double tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
  EXPECT_NEAR(a.w, b.w, tol);
}

// Drops the success flag of SetAxisAngle, so the axis must not be zero. It need not have unit
// length.
C3dQuaternion FromAxisAngle(const C3dVector& n, double angle) {
  C3dQuaternion q;
  q.SetAxisAngle(n, angle);
  return q;
}

TEST(Quaternion, AxisAngleTurnsTheOtherWay) {
  struct Case {
    C3dVector axis;
    double angle;
  };
  const Case cases[] = {{kAxisX, 0.7}, {kAxisY, -1.3}, {kAxisZ, 2.5}, {C3dVector(2.0, -1.0, 2.0), 1.0}};
  for (const Case& c : cases) {
    C3dQuaternion q;
    // A non-zero start value makes the reset to 0 by SetAxisAngle visible.
    q.spins = 3.0f;
    ASSERT_TRUE(q.SetAxisAngle(c.axis, c.angle));
    EXPECT_EQ(q.spins, 0.0f);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, kTol);
    // SetAxisAngle normalises the axis itself, but the matrix side is given a unit vector: (2, -1,
    // 2) has length 3.
    const C3dVector unit = c.axis * (1.0 / std::sqrt(c.axis.LengthSq()));
    ExpectMatNear(MatrixOf(q), AxisMatrix(unit, -c.angle));
  }
  // Single-axis form agrees with the general one.
  for (int axis = 0; axis < 3; ++axis) {
    C3dQuaternion q;
    // The axis is chosen by index: 0 is x, 1 is y and 2 is z.
    q.SetAxisRotation(axis, 0.9);
    const C3dVector n = axis == 0 ? kAxisX : axis == 1 ? kAxisY : kAxisZ;
    ExpectQuatNear(q, FromAxisAngle(n, 0.9));
  }
}

TEST(Quaternion, DegenerateInputsAreRefused) {
  C3dQuaternion q;
  // A zero axis is refused, yet q is still written: the vector part is 0 and w is the cosine of
  // half the angle, cos(0.5), so the result does not have unit length.
  EXPECT_FALSE(q.SetAxisAngle(C3dVector(0.0, 0.0, 0.0), 1.0));
  ExpectQuatNear(q, C3dQuaternion(0.0, 0.0, 0.0, std::cos(0.5)), 0.0);
  C3dQuaternion zero(0.0, 0.0, 0.0, 0.0, 2.0f);
  // With a squared norm of 0 there is nothing to divide by, so Invert reports failure and leaves
  // the components and spins as they were.
  EXPECT_FALSE(zero.Invert());
  ExpectQuatNear(zero, C3dQuaternion(0.0, 0.0, 0.0, 0.0), 0.0);
  EXPECT_EQ(zero.spins, 2.0f);
}

TEST(Quaternion, ProductInverseAndNormalize) {
  const C3dQuaternion a = FromAxisAngle(C3dVector(1.0, 2.0, 3.0), 0.8);
  const C3dQuaternion b = FromAxisAngle(C3dVector(-2.0, 0.5, 1.0), -1.9);
  C3dQuaternion ab;
  ab.SetProduct(a, b);
  // Quaternion products keep the matrix order: SetProduct(a, b) corresponds to the matrix of a
  // times the matrix of b.
  ExpectMatNear(MatrixOf(ab), MatrixOf(a) * MatrixOf(b));
  C3dQuaternion c = a;
  c *= b;
  ExpectQuatNear(c, ab, 0.0);
  c = b;
  // Both operands are the object being written, so the product must be complete before any
  // component is stored.
  c *= c;  // in place with itself
  C3dQuaternion bb;
  bb.SetProduct(b, b);
  ExpectQuatNear(c, bb, 0.0);
  // Invert divides by the squared norm: q⊗q⁻¹ is the identity even when q is not unit length.
  C3dQuaternion big(2.0, -1.0, 0.5, 3.0), inv = big;
  // The squared norm of big is 4 + 1 + 0.25 + 9 = 14.25. Conjugating without dividing by it would
  // give a product with w = 14.25 where 1 is expected.
  ASSERT_TRUE(inv.Invert());
  C3dQuaternion id;
  id.SetProduct(big, inv);
  ExpectQuatNear(id, C3dQuaternion(0.0, 0.0, 0.0, 1.0));
  big.Normalize();
  EXPECT_NEAR(big.x * big.x + big.y * big.y + big.z * big.z + big.w * big.w, 1.0, kTol);
  // The ratio 3 / 2 survives because Normalize scales all components by a common factor.
  EXPECT_NEAR(big.w / big.x, 1.5, kTol);
  double dot = 0.0;
  // The w parts are left out: 4 + 10 + 18 = 32, whereas including them would add 81.
  C3dQuaternion::DotXYZ(C3dQuaternion(1, 2, 3, 9), C3dQuaternion(4, 5, 6, 9), dot);
  EXPECT_EQ(dot, 32.0);
}

TEST(Quaternion, SlerpEndsAndDegenerateArcs) {
  const C3dQuaternion a = FromAxisAngle(kAxisZ, 0.4), b = FromAxisAngle(C3dVector(1, 1, 0), 1.6);
  // Represents the same rotation as b, but its four-dimensional dot product with a is negative,
  // which makes Slerp flip the end to take the shorter arc.
  const C3dQuaternion negB(-b.x, -b.y, -b.z, -b.w);
  struct Case {
    const char* what;
    C3dQuaternion from, to;
    double t;
    C3dQuaternion expected;
  };
  const Case cases[] = {
      {"start", a, b, 0.0, a},
      {"end", a, b, 1.0, b},
      {"equal ends, linear branch", a, a, 0.37, a},
      {"opposite ends: flipped, linear branch", a, C3dQuaternion(-a.x, -a.y, -a.z, -a.w), 0.6, a},
      {"flipped arc ends at -b", a, negB, 1.0, b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C3dQuaternion r;
    r.spins = 5.0f;
    r.Slerp(c.t, c.from, c.to, 0.0f);
    // The sign matters here: for the flipped cases the result must lie on the side of the start
    // quaternion, so going to -b ends at b.
    ExpectQuatNear(r, c.expected);
    EXPECT_EQ(r.spins, 5.0f);  // the result's own spins are left alone
  }
}

TEST(Quaternion, SlerpFollowsTheArcAndAddsSpins) {
  // About one axis the interpolated rotation angle grows linearly with t.
  const C3dQuaternion a = FromAxisAngle(kAxisY, 0.2), b = FromAxisAngle(kAxisY, 1.4);
  for (double t : {0.25, 0.5, 0.8}) {
    C3dQuaternion r;
    r.Slerp(t, a, b, 0.0f);
    // The angle runs from 0.2 to 1.4, so t = 0.25 must give 0.5.
    ExpectQuatNear(r, FromAxisAngle(kAxisY, 0.2 + t * 1.2));
    // One extra spin: a further full turn of the rotation spread over the interval.
    r.Slerp(t, a, b, 1.0f);
    // With one extra spin, t = 0.25 gives 0.5 + π/2. A full turn of the rotation advances the
    // quaternion's half angle by π, so the sign of the components is tested as well.
    ExpectQuatNear(r, FromAxisAngle(kAxisY, 0.2 + t * (1.2 + 2 * kPi)));
  }
}

TEST(Quaternion, EulerAnglesTurnAboutXThenYThenZ) {
  C3dQuaternion q;
  C3dQuaternion::FromEuler(C3dVector(0.0, 0.0, 0.0), q);
  ExpectQuatNear(q, C3dQuaternion(0.0, 0.0, 0.0, 1.0), 0.0);
  struct Case {
    C3dVector angles;
  };
  // The y angles stay inside ±π/2 and x and z inside ±π, the range in which GetEuler can return
  // the very angles that went in.
  const Case cases[] = {
      {{0.3, -0.4, 1.2}}, {{-2.9, 1.5, 3.0}}, {{1.0, 0.0, -0.2}}, {{0.0, -1.2, 0.0}}, {{3.1, 0.01, -3.1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angles.x);
    q.spins = 4.0f;
    C3dQuaternion::FromEuler(c.angles, q);
    EXPECT_EQ(q.spins, 0.0f);
    // In row-vector order the leftmost factor acts first, so this is x, then y, then z, with the
    // angles not negated.
    ExpectMatNear(MatrixOf(q), AxisMatrix(kAxisX, c.angles.x) * AxisMatrix(kAxisY, c.angles.y) *
                                   AxisMatrix(kAxisZ, c.angles.z));
    C3dVector back;
    C3dQuaternion::GetEuler(q, back);
    ExpectVecNear(back, c.angles, 1e-9);
  }
}

TEST(Quaternion, EulerAtTheGimbalLock) {
  // y at ±π/2: z is folded into x, and the pair gives back the same rotation.
  for (double y : {kPi / 2, -kPi / 2}) {
    SCOPED_TRACE(y);
    C3dQuaternion q;
    C3dQuaternion::FromEuler(C3dVector(0.5, y, 0.3), q);
    C3dVector back;
    C3dQuaternion::GetEuler(q, back);
    // At y = π/2 the rotation depends only on x - z, so 0.5 and 0.3 come back as 0.2 and 0; at
    // -π/2 it depends on the sum, 0.8. The input angles cannot be recovered, which is why the
    // rotations are compared below.
    EXPECT_EQ(back.z, 0.0);
    EXPECT_NEAR(back.y, y, 1e-12);
    C3dQuaternion again;
    C3dQuaternion::FromEuler(back, again);
    ExpectMatNear(MatrixOf(again), MatrixOf(q), 1e-9);
  }
}

// The matrix version of GetEuler uses another order than the quaternion version: z first, then x,
// then y. Here x is the middle angle, so the cases keep it within ±π/2 while y goes up to -3.0.
TEST(Quaternion, CameraOrderEuler) {
  C3dVector out;
  AxisMatrix(kAxisY, 0.7).GetEuler(out);
  ExpectVecNear(out, C3dVector(0.0, 0.7, 0.0));
  struct Case {
    double x, y, z;
  };
  const Case cases[] = {{0.3, -0.4, 1.2}, {-1.0, 2.8, -2.0}, {1.4, 0.2, 0.0}, {0.0, -3.0, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const C3dMatrix m = AxisMatrix(kAxisZ, c.z) * AxisMatrix(kAxisX, c.x) * AxisMatrix(kAxisY, c.y);
    m.GetEuler(out);
    ExpectVecNear(out, C3dVector(c.x, c.y, c.z), 1e-9);
  }
  // Entries a hair beyond ±1 from rounding are clamped, not turned into NaN.
  C3dMatrix m = AxisMatrix(kAxisX, -CMath::pi_ / 2);
  // For a turn about x this entry is -sin(x), which is 1 at -π/2. An arcsine of anything larger
  // would be NaN.
  m.m[2][1] = 1.0 + 1e-15;
  m.GetEuler(out);
  EXPECT_NEAR(out.x, -CMath::pi_ / 2, 1e-12);
}

TEST(Quaternion, MatrixRoundTripCoversEveryBranch) {
  // Near half turns about each axis force the largest-diagonal branches; small turns the trace one.
  struct Case {
    C3dVector axis;
    double angle;
  };
  // The trace of a rotation is 1 + 2·cos(angle): about -0.98 for an angle of 3.0 and about 2.76
  // for 0.5, so the cases fall on both sides of zero.
  const Case cases[] = {{C3dVector(1, 0.1, 0.1), 3.0},
                        {C3dVector(0.1, 1, -0.2), 3.0},
                        {C3dVector(-0.1, 0.2, 1), 3.1},
                        {C3dVector(1, 2, 3), 0.5},
                        {kAxisX, kPi},
                        {kAxisZ, -2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const C3dQuaternion q = FromAxisAngle(c.axis, c.angle);
    C3dMatrix m;
    m.SetRotation(q);
    C3dQuaternion back;
    back.spins = 2.0f;
    m.GetRotation(back);
    EXPECT_EQ(back.spins, 2.0f);
    // The matrix cannot tell q from -q, so the result is turned to the side of q before the
    // components are compared.
    const double sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.0 : 1.0;
    ExpectQuatNear(C3dQuaternion(sign * back.x, sign * back.y, sign * back.z, sign * back.w), q, 1e-12);
  }
}

TEST(Quaternion, RandomRotationsComeFromTheGlobalSeed) {
  CMath::gs() = CRndSeed{12345u, 7u, 99u};
  C3dQuaternion q1;
  q1.SetRandom();
  // A copy of the global state, taken before anything else draws from it.
  const CRndSeed after = CMath::gs();
  // Exactly three draws were made.
  CRndSeed s{12345u, 7u, 99u};
  // Repeats the draws on a local seed in the order SetRandom uses them: axis z, angle around z,
  // half of the rotation angle.
  const float u1 = float(CMath::randomu_(s)) * CMath::rscale();
  const float u2 = float(CMath::randomu_(s)) * CMath::rscale();
  const float u3 = float(CMath::randomu_(s)) * CMath::rscale();
  EXPECT_EQ(after.value, s.value);
  EXPECT_EQ(after.counter, s.counter);
  // The rotation is by 2·θ2 about an axis whose z is u1.
  const double theta2 = u3 * CMath::pi_, theta1 = u2 * CMath::_2pi_;
  EXPECT_NEAR(q1.w, std::cos(theta2), 1e-12);
  // Radius of the unit sphere's circle at height u1, which gives the axis unit length.
  const double r = std::sqrt(1.0 - double(u1) * u1);
  ExpectVecNear(C3dVector(q1.x, q1.y, q1.z),
                C3dVector(r * std::cos(theta1), r * std::sin(theta1), u1) * std::sin(theta2), 1e-12);
  // Unit length and axis z never negative, over a run of draws.
  for (int i = 0; i < 50; ++i) {
    C3dQuaternion q;
    q.SetRandom();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-6);
    // Axis z is not negative, and the half angle lies between 0 and π where the sine is not
    // negative either, so neither is their product.
    EXPECT_GE(q.z, 0.0);
  }
}

}  // namespace
