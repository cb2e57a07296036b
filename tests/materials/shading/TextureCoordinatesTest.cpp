// The mapping step: each mapping kind's point and surface directions, the picture scale, the
// rotation and offset, the projections' hidden side and the mirrored wrap.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "FakeTexture.h"
#include "materials/CMaterialHit.h"
#include "materials/CTextureQuery.h"
#include "materials/texture/TxtPatterns.h"
#include "math/C3dMatrix.h"
#include "materials/C3dBaseMaterial.h"
#include "support/TestObject.h"

namespace {

// Reports the kind code "sphr" and inherits the rest from TestObject, so a mapping that treats
// spheres specially can be run on the same sort of object with and without that treatment.
class SphereLike : public TestObject {
 public:
  FourCC GetKind() const override { return MakeFourCC("sphr"); }
};

struct Vec {
  double x, y, z;
};

// The tolerance is absolute, 1e-12: it absorbs rounding from divisions and trigonometry, nothing
// larger. Checks that must hold exactly use EXPECT_EQ instead.
void ExpectVec(const double* actual, Vec expected, const char* what) {
  EXPECT_NEAR(actual[0], expected.x, 1e-12) << what;
  EXPECT_NEAR(actual[1], expected.y, 1e-12) << what;
  EXPECT_NEAR(actual[2], expected.z, 1e-12) << what;
}

// Settings on hit, texture and object persist from one Map call to the next within a test, so a
// later expectation may rest on a value set much earlier. Each TEST_F gets a new fixture, so
// nothing carries over between tests.
class Mapping : public ::testing::Test {
 protected:
  Mapping() {
    // A unit scale multiplies by 1, so expected points show the mapping alone until a test sets
    // another scale.
    texture.SetScale(C3dVector(1.0, 1.0, 1.0));
    hit.object = &object;
  }
  // Runs one mapping into a fresh query, so no point or direction is left over from the previous
  // call. In flags, 1 asks for the mirrored wrap and 2 selects how a picture's scale is read.
  CTextureQuery Map(int32_t kind, uint32_t flags = 0) {
    texture.SetMapping(kind, flags);
    CTextureQuery query;
    query.mode = CTextureQuery::kBumpQuery;
    C3dBaseMaterial::ComputeTextureCoords(hit, query, texture);
    return query;
  }

  TestObject object;  // the box -1..1 with the identity as its world matrix
  FakeTexture texture{0};
  CMaterialHit hit;
};

// The box spans 2 on each axis, so (1, 0.5, -1) becomes (0.5, 0.25, -0.5). On the cylinder the
// longitude is (pi/4 + pi) / 2pi = 0.625 and the height (0.5 + 1) / 2 = 0.75.
TEST_F(Mapping, EachKindFormsItsPointAndDirections) {
  hit.objectPoint = C3dVector(1.0, 0.5, -1.0);
  hit.worldPoint = C3dVector(2.0, 4.0, -6.0);
  hit.u = 0.3;
  hit.v = 0.7;
  // The lengths 2 and 3 matter: kind 2 must normalise both derivatives to give (1, 0, 0) and (0,
  // 0, -1).
  hit.dPdu = C3dVector(2.0, 0.0, 0.0);
  hit.dPdv = C3dVector(0.0, 0.0, -3.0);
  hit.normal = C3dVector(0.0, 0.0, 1.0);
  struct Case {
    int32_t kind;
    Vec point, u, v;
    const char* what;
  } cases[] = {
      {0, {0.5, 0.25, -0.5}, {0, 0, 0}, {0, 0, 0}, "object box: the point over the box's extent"},
      {1, {1.0, 2.0, -3.0}, {0, 0, 0}, {0, 0, 0}, "world: half the world point"},
      {2, {0.3, 0.7, 1.0}, {1, 0, 0}, {0, 0, -1}, "surface u, v with unit directions"},
      {4, {1.0, -3.0, 1.0}, {0, 0, 0}, {0, 0, 0}, "flat world: v takes w"},
      // The longitude of (x, z) = (1, -1) is atan(1) + pi; u grows along (-z, 0, x).
      {6,
       {(std::atan(1.0) + M_PI) / (2.0 * M_PI), 0.75, 1.0},
       {std::sqrt(0.5), 0, std::sqrt(0.5)},
       {0, 1, 0},
       "cylinder: the longitude and the height in the box"},
      {7, {0.0, 0.5, 1.0}, {-1, 0, 0}, {0, -1, -1}, "sphere of the normal, directions as they stand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CTextureQuery q = Map(c.kind);
    ExpectVec(q.point, c.point, "point");
    ExpectVec(q.tangentU, c.u, "tangent u");
    ExpectVec(q.tangentV, c.v, "tangent v");
  }
}

// The point is divided by the extent without first subtracting the box's minimum, so the corner
// gives 1 / 2 = 0.5 and not 1. On the flat box y = 1 is divided by 1 and stays 1.
TEST_F(Mapping, ObjectBoxMapsTheCornerOfASideTwoCubeToAHalf) {
  hit.objectPoint = C3dVector(1.0, 1.0, 1.0);
  ExpectVec(Map(0).point, {0.5, 0.5, 0.5}, "corner");
  // A box without extent on an axis divides by 1 there.
  object.box = C3dBox(C3dVector(-1.0, 0.0, -1.0), C3dVector(1.0, 0.0, 1.0));
  ExpectVec(Map(0).point, {0.5, 1.0, 0.5}, "flat box");
}

TEST_F(Mapping, PicturesScaleTheirOwnWayAndTurnTheirAxes) {
  texture.kind = C3dBaseTexture::kPictureKind;
  texture.SetScale(C3dVector(0.0, 0.0, 0.0));
  hit.objectPoint = C3dVector(1.0, 0.5, -1.0);
  hit.worldPoint = C3dVector(2.0, 4.0, -6.0);
  // Scale 0 is 17 x 0 + 1 = 1 without option bit 1, and 1 - 0 = 1 with it.
  for (uint32_t flags : {0u, 2u}) {
    SCOPED_TRACE(flags);
    CTextureQuery q = Map(0, flags);
    ExpectVec(q.point, {0.5, -0.5, -0.5}, "object box: v takes w");
    ExpectVec(q.tangentU, {1, 0, 0}, "u along x");
    ExpectVec(q.tangentV, {0, 0, 1}, "v along z");
    q = Map(1, flags);
    ExpectVec(q.point, {1.0, -2.0, -3.0}, "world: v turned");
    ExpectVec(q.tangentV, {0, 1, 0}, "v along y");
  }
  texture.SetScale(C3dVector(0.5, 0.5, 0.5));
  // The factor is 0.5 with the bit and 9.5 without it, applied to (0.5, -0.5, -0.5): 0.5 x 0.5 =
  // 0.25 and 9.5 x 0.5 = 4.75.
  ExpectVec(Map(0, 2).point, {0.25, -0.25, -0.25}, "bit 1: 1 - 0.5");
  ExpectVec(Map(0, 0).point, {4.75, -4.75, -4.75}, "no bit 1: 17 x 0.5 + 1");
}

// The uneven scale exposes the order. (1, 0, 0) turns to (0, -1, 0), the y scale makes that -2,
// the box extent halves it to -1 and the offset gives -0.8. Scaling before the turn would use x's
// scale of 1 and end at -0.3.
TEST_F(Mapping, RotationComesBeforeScaleAndOffsetAfter) {
  hit.objectPoint = C3dVector(1.0, 0.0, 0.0);
  texture.SetScale(C3dVector(1.0, 2.0, 1.0));
  texture.SetOffset(C3dVector(0.1, 0.2, 0.3));
  const double h = std::sqrt(0.5);
  // A quarter turn about z takes x to -y; scaled afterwards, -y grows to -1.
  texture.SetRotation(C3dQuaternion(0.0, 0.0, h, h));
  ExpectVec(Map(0).point, {0.1, -0.8, 0.3}, "quarter turn");
  // A quaternion whose w is 0 is not applied.
  texture.SetRotation(C3dQuaternion(1.0, 0.0, 0.0, 0.0));
  ExpectVec(Map(0).point, {0.6, 0.2, 0.3}, "w = 0");
  // w = 1 alone does not make it the unturned quaternion: with z = 0.5 the matrix takes x to
  // (0.5, -1), which the box then scales by (0.5, 1).
  texture.SetRotation(C3dQuaternion(0.0, 0.0, 0.5, 1.0));
  ExpectVec(Map(0).point, {0.35, -0.8, 0.3}, "w = 1, z = 0.5");
  texture.SetRotation(C3dQuaternion(0.0, 0.0, 0.0, 1.0));
  ExpectVec(Map(0).point, {0.6, 0.2, 0.3}, "unturned");
}

TEST_F(Mapping, UnturnedPointsAreThoseOfTheMatrixBitForBit) {
  // Without a turn the point is formed without a matrix; it must be the matrix's to the bit,
  // signed zeros and non-numbers of odd scales included. World mapping halves the scale first.
  constexpr double kInf = HUGE_VAL;
  const struct {
    C3dVector point, scale, offset;
  } cases[] = {
      {C3dVector(2.0, 4.0, -6.0), C3dVector(1.0, 1.0, 1.0), C3dVector(0.0, 0.0, 0.0)},
      {C3dVector(0.3, -0.7, 1.1), C3dVector(3.0, 0.25, 7.0), C3dVector(0.1, 0.2, 0.3)},
      // Negative scales make the zero terms -0; a point coordinate of 0 then sums to -0 or +0.
      {C3dVector(0.0, -0.0, 5.0), C3dVector(-2.0, -0.5, -1.0), C3dVector(-0.0, 0.0, -0.0)},
      {C3dVector(1.0, 2.0, 3.0), C3dVector(kInf, 1.0, -kInf), C3dVector(0.5, 0.5, 0.5)},
      {C3dVector(kInf, 0.0, -1.0), C3dVector(1.0, 1.0, 1.0), C3dVector(0.0, 0.0, 0.0)},
  };
  // Comparing bit patterns tells -0 from +0, which == treats as equal, and lets a NaN match
  // itself, which == never does.
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const auto& c : cases) {
    hit.worldPoint = c.point;
    texture.SetScale(c.scale);
    texture.SetOffset(c.offset);
    C3dMatrix m;
    m.SetIdentity();
    // The halved scale goes in before the translation, so the offset is added unscaled, as the
    // mapping does it.
    m.Scale(c.scale.x * 0.5, c.scale.y * 0.5, c.scale.z * 0.5);
    m.Translate(c.offset.x, c.offset.y, c.offset.z);
    C3dVector expected;
    m.TransformPoint(c.point, expected);
    // Both quaternions count as no turn: the identity, and one whose w is 0 although its other
    // parts are not. They must give the same bits.
    for (const C3dQuaternion& unturned :
         {C3dQuaternion(0.0, 0.0, 0.0, 1.0), C3dQuaternion(0.3, 0.1, 0.2, 0.0)}) {
      texture.SetRotation(unturned);
      const CTextureQuery q = Map(1);
      SCOPED_TRACE(testing::Message()
                   << "point " << c.point.x << " " << c.point.y << " " << c.point.z << ", scale " << c.scale.x
                   << " " << c.scale.y << " " << c.scale.z << ", w " << unturned.w);
      EXPECT_EQ(bits(q.point[0]), bits(expected.x));
      EXPECT_EQ(bits(q.point[1]), bits(expected.y));
      EXPECT_EQ(bits(q.point[2]), bits(expected.z));
    }
  }
}

// The world matrix stretches x by 4 and y by 2, so the factors are 4 / 2 = 2 and 2 / 2 = 1: u goes
// from 0.3 to 0.6 and v stays 0.7.
TEST_F(Mapping, SurfaceKindThreeScalesByTheWorldRows) {
  C3dMatrix world;
  world.SetIdentity();
  world.Scale(4.0, 2.0, 2.0);
  object.Transform().SetLocalMatrix(world);
  // The new local matrix is announced with a forced notice under a fresh serial before the mapping
  // reads the world rows.
  object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  hit.u = 0.3;
  hit.v = 0.7;
  ExpectVec(Map(3).point, {0.6, 0.7, 1.0}, "half the row sums: 2 and 1");
}

// u runs once round the y axis, from +z through -x to -z, and v climbs from 0 at the bottom to 1
// at the top. At the poles and at the centre the longitude is undefined, and u must be 0 there.
TEST_F(Mapping, SphericalKindFromTheObjectPoint) {
  struct Case {
    Vec p;
    double u, v;
  } cases[] = {
      {{0, 0, 5}, 0.0, 0.5},    // +z: longitude 0, on the equator
      {{0, 0, -5}, 0.5, 0.5},   // -z: half way round
      {{-3, 0, 0}, 0.25, 0.5},  // along z = 0 from x < 0
      {{0, 2, 0}, 0.0, 1.0},    // the top
      {{0, -2, 0}, 0.0, 0.0},   // the bottom
      {{0, 0, 0}, 0.0, 0.5},    // no direction at all: no non-numbers
  };
  for (const Case& c : cases) {
    hit.objectPoint = C3dVector(c.p.x, c.p.y, c.p.z);
    const CTextureQuery q = Map(5);
    EXPECT_NEAR(q.point[0], c.u, 1e-12) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_NEAR(q.point[1], c.v, 1e-12) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_EQ(q.point[2], 1.0);
  }
  hit.objectPoint = C3dVector(0.0, 0.0, 5.0);
  const CTextureQuery q = Map(5);
  ExpectVec(q.tangentU, {-1, 0, 0}, "u grows toward -x at +z");
  ExpectVec(q.tangentV, {0, 1, 0}, "v grows upward");
}

// The noise is read at ten times the object point, so 0.13 becomes 1.3. The second reading swaps x
// and y and negates z. Equality is exact, so even a rounding change in the scaling shows up.
TEST_F(Mapping, NoiseKindReadsFourOctavesOfTheObjectPoint) {
  hit.objectPoint = C3dVector(0.13, -0.27, 0.41);
  const CTextureQuery q = Map(8);
  EXPECT_EQ(q.point[0], FourOctaveNoise(1.3, -2.7, 4.1, 2));
  EXPECT_EQ(q.point[1], FourOctaveNoise(-2.7, 1.3, -4.1, 2));
  EXPECT_EQ(q.point[2], 1.0);
}

// Here the box's minimum is subtracted: u = (0.5 + 0.1 + 1) / 2 = 0.8 and v = (-0.5 + 0.2 + 1) / 2
// = 0.35. Although v comes from z, it takes the offset's y; z's 0.3 would give 0.4.
TEST_F(Mapping, ProjectionFromAboveHidesTheLowerHalfOfASphereOnly) {
  texture.SetOffset(C3dVector(0.1, 0.2, 0.3));
  hit.objectPoint = C3dVector(0.5, -0.5, -0.5);
  // Any other object: projected, (x, z) over the box, with the offset added first.
  CTextureQuery q = Map(9);
  ExpectVec(q.point, {0.8, 0.35, 1.0}, "projected");
  ExpectVec(q.tangentU, {1, 0, 0}, "world row 0");
  ExpectVec(q.tangentV, {0, 0, 1}, "world row 2");
  SphereLike sphere;
  hit.object = &sphere;
  q = Map(9);
  ExpectVec(q.point, {0.1, 0.2, 1.0}, "lower half of a sphere: the offset's fixed point");
  ExpectVec(q.tangentU, {0, 0, 0}, "no directions");
  hit.objectPoint = C3dVector(0.5, 0.5, -0.5);
  ExpectVec(Map(9).point, {0.8, 0.35, 1.0}, "upper half of the sphere");
  hit.object = &object;
  // Before limiting, u would be (5 + 0.1 + 1) / 2 = 3.05 and v (-5 + 0.2 + 1) / 2 = -1.9, so both
  // ends of the range are tested.
  hit.objectPoint = C3dVector(5.0, 0.0, -5.0);
  ExpectVec(Map(9).point, {1.0, 0.0, 1.0}, "limited to 0..1");
}

// With no height in the box, v cannot be a fraction of it and becomes a step: 1 above the minimum,
// 0 at or below it. u is still (0 + 1) / 2 = 0.5.
TEST_F(Mapping, ProjectionAlongZOnAFlatObject) {
  object.box = C3dBox(C3dVector(-1.0, 0.0, -1.0), C3dVector(1.0, 0.0, 1.0));
  struct Case {
    double y, v;
  } cases[] = {{0.3, 1.0}, {-0.3, 0.0}, {0.0, 0.0}};
  for (const Case& c : cases) {
    hit.objectPoint = C3dVector(0.0, c.y, -1.0);
    const CTextureQuery q = Map(10);
    EXPECT_EQ(q.point[0], 0.5) << c.y;
    EXPECT_EQ(q.point[1], c.v) << "above the minimum gives 1, else 0: " << c.y;
  }
  // z = 2 lies beyond the box's maximum of 1, so the point is hidden and takes the offset, here
  // zero, as its fixed point.
  hit.objectPoint = C3dVector(0.0, 0.3, 2.0);
  ExpectVec(Map(10).point, {0.0, 0.0, 1.0}, "in front of the box's far z: the fixed point");
}

// Odd cells run backwards: 1.5 folds to 0.5 and turns the directions, 2.5 folds to 0.5 without
// turning. Exactly 0 counts as turned, and the result is capped at 0.99, so 0.995 becomes 0.99.
TEST_F(Mapping, MirroredWrapFoldsAndTurnsTheDirections) {
  struct Case {
    double x, folded;
    bool turned;
  } cases[] = {
      {1.5, 0.5, true}, {2.5, 0.5, false}, {-0.25, 0.25, true}, {0.0, 0.0, true}, {0.995, 0.99, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    CTextureQuery q;
    q.point[0] = q.point[1] = c.x;
    q.point[2] = 7.0;
    q.tangentU[0] = q.tangentV[1] = 1.0;
    // The cross components are nonzero so that negating a whole direction, and not just its main
    // component, would fail.
    q.tangentU[1] = q.tangentV[0] = 2.0;
    C3dBaseMaterial::WrapMirrored(q);
    EXPECT_NEAR(q.point[0], c.folded, 1e-12);
    EXPECT_NEAR(q.point[1], c.folded, 1e-12);
    EXPECT_EQ(q.point[2], 7.0);
    EXPECT_EQ(q.tangentU[0], c.turned ? -1.0 : 1.0);
    EXPECT_EQ(q.tangentV[1], c.turned ? -1.0 : 1.0);
    EXPECT_EQ(q.tangentU[1], 2.0) << "only u's x and v's y turn";
    EXPECT_EQ(q.tangentV[0], 2.0);
  }
}

// The inputs are chosen so that each kind arrives at 1.5 before wrapping: u directly, 3 x 0.5 for
// world and 3 / 2 for the box. A result of 0.5 therefore means wrapped and 1.5 means left alone.
TEST_F(Mapping, OnlyTheMarkedKindsWrap) {
  hit.u = 1.5;
  hit.v = 0.25;
  hit.dPdu = C3dVector(1.0, 0.0, 0.0);
  CTextureQuery q = Map(2, 1);
  EXPECT_EQ(q.mirror, 1);
  EXPECT_NEAR(q.point[0], 0.5, 1e-12);
  EXPECT_EQ(q.tangentU[0], -1.0);
  hit.worldPoint = C3dVector(3.0, 0.5, 0.0);
  EXPECT_EQ(Map(1, 1).point[0], 1.5) << "world kind: pictures only";
  hit.objectPoint = C3dVector(3.0, 0.5, 0.0);
  EXPECT_EQ(Map(0, 1).point[0], 1.5) << "object box: never";
  texture.kind = C3dBaseTexture::kPictureKind;
  texture.SetScale(C3dVector(0.0, 0.0, 0.0));  // 17 x 0 + 1
  EXPECT_NEAR(Map(1, 1).point[0], 0.5, 1e-12) << "a picture on the world kind wraps";
}

}  // namespace
