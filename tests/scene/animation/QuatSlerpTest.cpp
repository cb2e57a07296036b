/*
 * Checks the spherical blend between two orientation keys. Blend passes the keys and a time to the
 * shared interpolator and returns the quaternion it wrote, which ExpectQuat compares component by
 * component. The expected values are sines and cosines of the quaternion's angle, which is half
 * the angle of the rotation. The spin count of the right key lengthens the arc, and a missing or
 * nearly simultaneous right key gives a plain copy of the left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/C3dQuaternion.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CQuatSlerp.h"

namespace {

using COrientKeyValue = CValueKey<C3dQuaternion>;

COrientKeyValue Key(double time, const C3dQuaternion& q) {
  COrientKeyValue key;
  key.time = time;
  key.value = q;
  return key;
}

// The output starts with nines and a spin count of 7, so a test can tell a blend, which leaves the
// 7, from a copy of the left key, which replaces it. A null k1 means there is no right key.
C3dQuaternion Blend(const COrientKeyValue& k0, const COrientKeyValue* k1, double time) {
  CInterpArgs args;
  args.k0 = &k0;
  args.k1 = k1;
  args.time = time;
  C3dQuaternion out(9, 9, 9, 9, 7.0f);
  EXPECT_EQ(CQuatSlerp::Shared()->Interpolate(&out, args), 0);
  return out;
}

// Signs matter here: q and -q are the same rotation but do not compare equal.
void ExpectQuat(const C3dQuaternion& q, double x, double y, double z, double w) {
  EXPECT_NEAR(q.x, x, 1e-9);
  EXPECT_NEAR(q.y, y, 1e-9);
  EXPECT_NEAR(q.z, z, 1e-9);
  EXPECT_NEAR(q.w, w, 1e-9);
}

const double kS = std::sqrt(0.5);
constexpr double kPi = std::numbers::pi;

TEST(QuatSlerp, BlendsAlongTheShorterArc) {
  const COrientKeyValue k0 = Key(0.0, C3dQuaternion(0, 0, 0, 1));
  const COrientKeyValue k1 = Key(2.0, C3dQuaternion(0, 0, kS, kS));  // a quarter turn about z
  // The quarter turn is pi/2, so its quaternion angle is pi/4. At time 1 of 2 half of that is
  // reached, pi/8, and at 0.5 a quarter, pi/16.
  struct Case {
    double time;
    double angle;  // half-angle of the blended rotation
  } cases[] = {{0.0, 0.0}, {1.0, kPi / 8}, {0.5, kPi / 16}, {2.0, kPi / 4}};
  for (const Case& c : cases) {
    const C3dQuaternion q = Blend(k0, &k1, c.time);
    ExpectQuat(q, 0, 0, std::sin(c.angle), std::cos(c.angle));
    EXPECT_EQ(q.spins, 7.0f) << "the output's spin count is left alone";
  }
  // Towards the negated quaternion the blend runs the same short way.
  const COrientKeyValue neg = Key(2.0, C3dQuaternion(0, 0, -kS, -kS));
  const C3dQuaternion q = Blend(k0, &neg, 1.0);
  ExpectQuat(q, 0, 0, std::sin(kPi / 8), std::cos(kPi / 8));
}

TEST(QuatSlerp, TowardsItsOwnNegationTheRotationStays) {
  const C3dQuaternion q0(0.5, -0.5, 0.5, 0.5);
  const COrientKeyValue k0 = Key(1.0, q0);
  // The dot product of the two keys is -1, so the shorter arc has length zero and its sine
  // vanishes; a formula dividing by that sine would break down.
  const COrientKeyValue k1 = Key(3.0, C3dQuaternion(-0.5, 0.5, -0.5, -0.5));
  for (double t : {1.0, 1.5, 2.0, 2.9, 3.0}) ExpectQuat(Blend(k0, &k1, t), 0.5, -0.5, 0.5, 0.5);
}

TEST(QuatSlerp, ASpinOnTheRightKeyAddsHalfTurns) {
  const COrientKeyValue k0 = Key(0.0, C3dQuaternion(0, 0, 0, 1));
  const COrientKeyValue k1 = Key(1.0, C3dQuaternion(0, 0, kS, kS, 1.0f));
  // The arc of a quarter turn (pi/4 in the quaternion) plus pi: at the end the negated right key.
  ExpectQuat(Blend(k0, &k1, 1.0), 0, 0, -kS, -kS);
  ExpectQuat(Blend(k0, &k1, 0.0), 0, 0, 0, 1);
  // Half of 5 * pi/4, so the blend passes through the longer arc rather than the short quarter
  // turn.
  const double half = 0.5 * (kPi / 4 + kPi);
  ExpectQuat(Blend(k0, &k1, 0.5), 0, 0, std::sin(half), std::cos(half));
}

TEST(QuatSlerp, CloseOrMissingRightKeysGiveTheLeftKey) {
  // Its spin count of 2 differs from the output's initial 7, which makes the copy visible.
  const COrientKeyValue k0 = Key(0.0, C3dQuaternion(0, 0, 0, 1, 2.0f));
  const COrientKeyValue far = Key(0.00005, C3dQuaternion(0, 0, kS, kS));
  // A gap of 5e-8 is too small to blend, a thousandth of the one above.
  const COrientKeyValue near = Key(0.00000005, C3dQuaternion(0, 0, kS, kS));
  // 5e-5 apart still blends (the linear kinds would not).
  ExpectQuat(Blend(k0, &far, 0.000025), 0, 0, std::sin(kPi / 8), std::cos(kPi / 8));
  // The cast gives both list elements one type, without which the loop's list could not be
  // deduced.
  for (const COrientKeyValue* k1 : {&near, static_cast<const COrientKeyValue*>(nullptr)}) {
    const C3dQuaternion q = Blend(k0, k1, 0.00000002);
    ExpectQuat(q, 0, 0, 0, 1);
    EXPECT_EQ(q.spins, 2.0f) << "the whole value is copied";
  }
}

TEST(QuatSlerp, IsSharedAndSpherical) {
  CInterpolator* copy = nullptr;
  EXPECT_EQ(CQuatSlerp::Shared()->Clone(copy), 0);
  EXPECT_EQ(copy, CQuatSlerp::Shared());
  EXPECT_EQ(CQuatSlerp::Shared()->Kind(), CInterpolator::kSpherical);
}

}  // namespace
