/*
 * Exercises circle, cone, cube, cylinder and plane through the common object interface: class
 * answers, first hits, full hit lists and the inside test. A ray is given in world space and taken
 * into the object's own space through the placement set on Transform(); results come back in the
 * ray for FirstHit and in the object's Hits() list for AllHits. That list outlives the call, so
 * tests that want one ray's hits from a reused object clear it first. The last tests place shapes
 * at random and check the hit list and IsInside against each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "math/C3dMatrix.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dCube.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dPlane.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "ShapeTestSupport.h"

namespace {

constexpr double kInf = CLocalHit::kNone;

// The downcast is unchecked, so T::Create() must return a T. The caller owns the object; a null
// result is passed on as an empty pointer, not reported.
template <class T>
std::unique_ptr<T> Make() {
  return std::unique_ptr<T>(static_cast<T*>(T::Create()));
}

C3dMatrix Scaled(double sx, double sy, double sz) {
  C3dMatrix m;
  m.SetIdentity();
  m.Scale(sx, sy, sz);
  return m;
}

TEST(PrimitiveObjects, ClassAnswers) {
  // Boxes are compared with tolerance 0. The plane answers a 20 by 20 box although it is
  // unbounded; the pick test further down shows the same square deciding what can be picked.
  const struct {
    std::unique_ptr<C3dObject> object;
    FourCC kind;
    const char* className;
    bool closed, volume, unbounded;
    int32_t polygons;
    C3dBox box;
  } cases[] = {
      // clang-format off
      {std::unique_ptr<C3dObject>(C3dCircle::Create()), MakeFourCC("circ"), "C3dCircle", false, false, false, 1, {{-1, 0, -1}, {1, 0, 1}}},
      {std::unique_ptr<C3dObject>(C3dCone::Create()), MakeFourCC("cone"), "C3dCone", true, true, false, 32, {{-1, -1, -1}, {1, 1, 1}}},
      {std::unique_ptr<C3dObject>(C3dCube::Create()), MakeFourCC("cube"), "C3dCube", true, true, false, 6, {{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}},
      {std::unique_ptr<C3dObject>(C3dCylinder::Create()), MakeFourCC("cylr"), "C3dCylinder", true, true, false, 32, {{-1, -1, -1}, {1, 1, 1}}},
      {std::unique_ptr<C3dObject>(C3dPlane::Create()), MakeFourCC("plne"), "C3dPlane", false, false, true, 1, {{-10, 0, -10}, {10, 0, 10}}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    ASSERT_TRUE(c.object);
    EXPECT_TRUE(c.object->IsValid());
    EXPECT_EQ(c.object->GetKind(), c.kind);
    EXPECT_STREQ(c.object->GetClassName(), c.className);
    EXPECT_EQ(c.object->GetFamily(), MakeFourCC("3dob"));
    EXPECT_EQ(c.object->IsClosedShape(), c.closed);
    EXPECT_EQ(c.object->HasVolume(), c.volume);
    EXPECT_EQ(c.object->IsUnbounded(), c.unbounded);
    EXPECT_TRUE(c.object->CanBeBoolean());
    EXPECT_EQ(c.object->GetPolygonCount(), c.polygons);
    EXPECT_EQ(c.object->GetDensity(C3dVector(0, 0, 0)), 1.0);
    EXPECT_EQ(c.object->GetMinDensity(), 0.0);
    EXPECT_TRUE(VectorNear(c.object->GetLocalBounds().min, c.box.min, 0));
    EXPECT_TRUE(VectorNear(c.object->GetLocalBounds().max, c.box.max, 0));
    // The creator makes another object of the same class.
    std::unique_ptr<C3dObject> other(c.object->GetCreator()());
    ASSERT_TRUE(other);
    EXPECT_STREQ(other->GetClassName(), c.className);
  }
}

TEST(PrimitiveObjects, ScaledCubeHitInWorldSpace) {
  auto cube = Make<C3dCube>();
  cube->Transform().SetLocalMatrix(Scaled(2, 1, 1));
  CRenderStats stats;
  // The cube reaches from x = -1 to 1 in the world, so the hit is at t = 2. The local direction
  // keeps its length of 0.5 rather than being scaled to 1, which makes t the same in both spaces:
  // -1.5 + 2 * 0.5 = -0.5, the local face.
  CRay ray(C3dVector(-3, 0, 0), C3dVector(1, 0, 0), 0.0, kInf);
  ray.stats = &stats;
  ASSERT_TRUE(cube->FirstHit(ray));
  EXPECT_TRUE(VectorNear(ray.objectOrigin, {-1.5, 0, 0}));
  EXPECT_TRUE(VectorNear(ray.objectDirection, {0.5, 0, 0}));
  EXPECT_NEAR(ray.hitT, 2.0, 1e-12);
  EXPECT_EQ(ray.hitObject, cube.get());
  EXPECT_EQ(ray.hitPart, nullptr);
  EXPECT_TRUE(VectorNear(ray.hitPoint, {-1, 0, 0}));
  EXPECT_TRUE(VectorNear(ray.normal, {1, 0, 0}));
  EXPECT_TRUE(VectorNear(ray.shadingNormal, {1, 0, 0}));
  EXPECT_TRUE(VectorNear(ray.objectHitPoint, {-0.5, 0, 0}));
  EXPECT_TRUE(VectorNear(ray.objectNormal, {1, 0, 0}));
  EXPECT_EQ(stats.firstHitHits, 1u);
  EXPECT_EQ(stats.firstHitMisses, 0u);
}

TEST(PrimitiveObjects, WorldNormalUsesTheTransposedInverse) {
  // A cylinder squashed along x: the side normal in world space is not the scaled local normal.
  auto cylinder = Make<C3dCylinder>();
  cylinder->Transform().SetLocalMatrix(Scaled(2, 1, 1));
  const double s = std::sqrt(0.5);
  CRay ray(C3dVector(2 * s + 3, 0, s), C3dVector(-1, 0, 0), 0.0, kInf);
  ASSERT_TRUE(cylinder->FirstHit(ray));
  EXPECT_TRUE(VectorNear(ray.hitPoint, {2 * s, 0, s}, 1e-9));
  // The transposed inverse halves x where the matrix itself would double it: (s, 0, s) becomes
  // (s/2, 0, s), whose squared length is 0.125 + 0.5, hence the factor.
  const C3dVector expected = C3dVector(s / 2, 0, s) * (1.0 / std::sqrt(0.125 + 0.5));
  EXPECT_TRUE(VectorNear(ray.normal, expected, 1e-9));
  EXPECT_NEAR(ray.normal.LengthSq(), 1.0, 1e-12);
}

TEST(PrimitiveObjects, MissLeavesTheRayAndCountsOnlyTheMiss) {
  auto cone = Make<C3dCone>();
  CRenderStats stats;
  CRay ray(C3dVector(5, 5, 5), C3dVector(0, 1, 0), 0.0, kInf);
  ray.stats = &stats;
  // Marker values put in beforehand show that a miss writes none of these fields: they must come
  // back exactly as they were.
  ray.hitT = 42;
  ray.u = 0.125;
  ray.hitPoint = C3dVector(7, 7, 7);
  EXPECT_FALSE(cone->FirstHit(ray));
  EXPECT_EQ(ray.hitT, 42);
  EXPECT_EQ(ray.hitObject, nullptr);
  EXPECT_EQ(ray.u, 0.125);
  EXPECT_TRUE(VectorNear(ray.hitPoint, {7, 7, 7}, 0));
  EXPECT_EQ(stats.firstHitMisses, 1u);
  EXPECT_EQ(stats.firstHitHits, 0u);
}

TEST(PrimitiveObjects, SurfaceParametersOnlyWhenTheRayWantsThem) {
  auto cylinder = Make<C3dCylinder>();
  CRay ray(C3dVector(3, 0, 0), C3dVector(-1, 0, 0), 0.0, kInf);
  // The values set below survive the first hit because the ray does not ask for parameters. The
  // same ray then asks, and the hit at (1, 0, 0) gives u = 0 and v = 0.5, halfway up the side from
  // y = -1 to 1.
  ray.wantsSurfaceParameters = 0;
  ray.u = ray.v = -1;
  ray.uDirection = C3dVector(9, 9, 9);
  ASSERT_TRUE(cylinder->FirstHit(ray));
  EXPECT_EQ(ray.u, -1);
  EXPECT_EQ(ray.v, -1);
  EXPECT_TRUE(VectorNear(ray.uDirection, {9, 9, 9}, 0));
  ray.wantsSurfaceParameters = 1;
  ASSERT_TRUE(cylinder->FirstHit(ray));
  EXPECT_EQ(ray.u, 0);
  EXPECT_EQ(ray.v, 0.5);
}

// Keeps the list's own order, without sorting, because the order is part of what the callers
// check.
std::vector<double> PrimitiveDistances(C3dObject& object) {
  std::vector<double> t;
  for (uint32_t i = 0; i < object.Hits().Count(); ++i) t.push_back(object.Hits()[i].distance);
  return t;
}

// AllHits covers the whole line, not just the part ahead of the origin: from inside the cylinder
// the pair is -1 and 1. In the first row the side x = 1 is met at t = 2 (y = 0.8) and the cap y =
// 1 at t = 2.5 (x = 0.5). Along the cone's axis only the base at y = -1 is listed, not the tip.
TEST(PrimitiveObjects, AllHitsPairsStandInAscendingOrder) {
  const struct {
    const char* what;
    std::unique_ptr<C3dObject> object;
    C3dVector o, d;
    std::vector<double> t;
  } cases[] = {
      // clang-format off
      {"cylinder: cap found before the nearer side", std::unique_ptr<C3dObject>(C3dCylinder::Create()), {3, 0, 0}, {-1, 0.4, 0}, {2, 2.5}},
      {"cylinder along the axis", std::unique_ptr<C3dObject>(C3dCylinder::Create()), {0, 3, 0}, {0, -1, 0}, {2, 4}},
      {"cylinder from inside", std::unique_ptr<C3dObject>(C3dCylinder::Create()), {0, 0, 0}, {1, 0, 0}, {-1, 1}},
      {"cube behind the origin", std::unique_ptr<C3dObject>(C3dCube::Create()), {2, 0, 0}, {1, 0, 0}, {-2.5, -1.5}},
      {"cube ahead", std::unique_ptr<C3dObject>(C3dCube::Create()), {-2, 0, 0}, {1, 0, 0}, {1.5, 2.5}},
      {"cone across the side", std::unique_ptr<C3dObject>(C3dCone::Create()), {3, 0, 0}, {-1, 0, 0}, {2.5, 3.5}},
      {"cone along the axis: base only", std::unique_ptr<C3dObject>(C3dCone::Create()), {0, -3, 0}, {0, 1, 0}, {2}},
      {"circle without closing", std::unique_ptr<C3dObject>(C3dCircle::Create()), {0, 1, 0}, {0, -1, 0}, {1}},
      {"plane without closing", std::unique_ptr<C3dObject>(C3dPlane::Create()), {0, 5, 0}, {0, -1, 0}, {5}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRay ray(c.o, c.d, 0.0, kInf);
    EXPECT_TRUE(c.object->AllHits(ray, false));
    const std::vector<double> t = PrimitiveDistances(*c.object);
    ASSERT_EQ(t.size(), c.t.size());
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.t[i], 1e-9);
    for (uint32_t i = 0; i < c.object->Hits().Count(); ++i) {
      const CHitRecord& r = c.object->Hits()[i];
      EXPECT_EQ(r.realSurface, 1);
      EXPECT_EQ(r.object, c.object.get());
      EXPECT_EQ(r.source, c.object.get());
      EXPECT_EQ(r.resolvedBy, c.object.get());
      EXPECT_TRUE(VectorNear(r.worldPoint, At(c.o, c.d, r.distance), 1e-9));
    }
  }
}

// AllHits does not empty the list first. The second ray's pair, 4 - 0.5 and 4 + 0.5, therefore
// stands at indexes 2 and 3, and a caller who wants one ray's hits must clear the list beforehand.
TEST(PrimitiveObjects, SecondCallAppendsAfterTheFirstPair) {
  auto cube = Make<C3dCube>();
  CRay a(C3dVector(-2, 0, 0), C3dVector(1, 0, 0), 0.0, kInf);
  CRay b(C3dVector(0, -4, 0), C3dVector(0, 1, 0), 0.0, kInf);
  ASSERT_TRUE(cube->AllHits(a, false));
  ASSERT_TRUE(cube->AllHits(b, false));
  const std::vector<double> t = PrimitiveDistances(*cube);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_NEAR(t[2], 3.5, 1e-12);
  EXPECT_NEAR(t[3], 4.5, 1e-12);
}

// A flat shape has no second side, so on request AllHits adds a record with realSurface 0 to
// complete the pair. For the circle it lies 1e-7 below the disc; for the plane it lies at local y
// = -1000000.
TEST(PrimitiveObjects, ClosingCrossingsOfFlatShapes) {
  auto circle = Make<C3dCircle>();
  CRay down(C3dVector(0.5, 1, 0), C3dVector(0, -1, 0), 0.0, kInf);
  ASSERT_TRUE(circle->AllHits(down, true));
  ASSERT_EQ(circle->Hits().Count(), 2u);
  const CHitRecord& front = circle->Hits()[0];
  const CHitRecord& back = circle->Hits()[1];
  EXPECT_EQ(front.realSurface, 1);
  EXPECT_EQ(back.realSurface, 0);
  EXPECT_NEAR(back.distance - front.distance, 1e-7, 1e-15);
  EXPECT_NEAR(back.localPoint.y, -1e-7, 1e-15) << "the closing point is computed in full";
  EXPECT_TRUE(VectorNear(back.worldNormal, front.worldNormal, 0));

  // From above, the closing crossing is at about 5 + 1000000 and comes second. From below, y = -5
  // + t reaches -1000000 at t = -999995, so it stands before the surface.
  auto plane = Make<C3dPlane>();
  CRay fromAbove(C3dVector(0, 5, 0), C3dVector(0, -1, 0), 0.0, kInf);
  ASSERT_TRUE(plane->AllHits(fromAbove, true));
  ASSERT_EQ(plane->Hits().Count(), 2u);
  EXPECT_NEAR(plane->Hits()[0].distance, 5, 1e-9);
  EXPECT_EQ(plane->Hits()[0].realSurface, 1);
  EXPECT_EQ(plane->Hits()[1].localPoint.y, -1000000.0);
  EXPECT_EQ(plane->Hits()[1].realSurface, 0);
  plane->Hits().Clear();
  CRay fromBelow(C3dVector(0, -5, 0), C3dVector(0, 1, 0), 0.0, kInf);
  ASSERT_TRUE(plane->AllHits(fromBelow, true));
  ASSERT_EQ(plane->Hits().Count(), 2u);
  EXPECT_EQ(plane->Hits()[0].realSurface, 0) << "the closing crossing is behind, so it comes first";
  EXPECT_LT(plane->Hits()[0].distance, 0);
  EXPECT_NEAR(plane->Hits()[1].distance, 5, 1e-9);
}

TEST(PrimitiveObjects, HitListThatCannotGrowIsReported) {
  auto cube = Make<C3dCube>();
  // A growth step of 0 keeps the list from taking any record. False therefore reports a failure to
  // store, not a miss, and no half pair is left behind.
  cube->Hits().SetGrowthStep(0);
  CRay ray(C3dVector(-2, 0, 0), C3dVector(1, 0, 0), 0.0, kInf);
  EXPECT_FALSE(cube->AllHits(ray, false));
  EXPECT_EQ(cube->Hits().Count(), 0u);
  CRay miss(C3dVector(-2, 5, 0), C3dVector(1, 0, 0), 0.0, kInf);
  EXPECT_TRUE(cube->AllHits(miss, false)) << "nothing to store is no failure";
}

// Rendering rays meet the plane far outside its bounds, pick rays only on the square of its local
// box: x = 100 is refused, while x = 10, right on the edge, is still picked and gives u = 1.
TEST(PrimitiveObjects, PlanePickRaysAndInside) {
  auto plane = Make<C3dPlane>();
  CRay render(C3dVector(100, 5, 100), C3dVector(0, -1, 0), 0.0, kInf);
  ASSERT_TRUE(plane->FirstHit(render));
  EXPECT_NEAR(render.hitT, 5, 1e-12);
  CRay pick(C3dVector(100, 5, 100), C3dVector(0, -1, 0), 0.0, kInf);
  pick.pick = 1;
  EXPECT_FALSE(plane->FirstHit(pick));
  CRay edge(C3dVector(10, 5, 0), C3dVector(0, -1, 0), 0.0, kInf);
  edge.pick = 1;
  EXPECT_TRUE(plane->FirstHit(edge));
  EXPECT_NEAR(edge.u, 1.0, 1e-15);

  EXPECT_FALSE(plane->IsInside(C3dVector(0, -1, 0))) << "no inside outside a boolean group";
  plane->SetRenderFlags(C3dPlane::kRenderBooleanMember, true);
  // Inside means strictly below: y = 0, on the surface itself, already counts as outside.
  EXPECT_TRUE(plane->IsInside(C3dVector(0, -1, 0)));
  EXPECT_FALSE(plane->IsInside(C3dVector(0, 1, 0)));
  EXPECT_FALSE(plane->IsInside(C3dVector(0, 0, 0)));
}

TEST(PrimitiveObjects, InsideFollowsThePlacement) {
  auto cube = Make<C3dCube>();
  C3dMatrix m = Scaled(4, 1, 1);
  // Row 3 of the matrix holds the translation. The cube then covers x from -2 to 2 and y from 9.5
  // to 10.5, so x = 1.9 (local 0.475) is inside while x = 2.0 falls on the face and is not.
  m.m[3][1] = 10;
  cube->Transform().SetLocalMatrix(m);
  EXPECT_TRUE(cube->IsInside(C3dVector(1.9, 10, 0)));
  EXPECT_FALSE(cube->IsInside(C3dVector(2.0, 10, 0)));
  EXPECT_FALSE(cube->IsInside(C3dVector(0, 0, 0)));
  auto circle = Make<C3dCircle>();
  EXPECT_FALSE(circle->IsInside(C3dVector(0, 0, 0))) << "not even on the disc";
}

// Scale, turn and move, in that order. The scale factors stay well above 0 so that the matrix can
// be inverted, and the translation is written in last so that neither scale nor turn acts on it.
C3dMatrix RandomPlacement() {
  C3dMatrix scale, turn, m;
  scale.SetIdentity();
  scale.Scale(RandomIn(0.3, 3), RandomIn(0.3, 3), RandomIn(0.3, 3));
  C3dVector axis = RandomPoint(1.0);
  // Dividing by the length of an almost zero axis would give no useful direction, so lengths under
  // 0.01 fall back to x.
  if (axis.LengthSq() < 1e-4) axis = C3dVector(1, 0, 0);
  C3dMatrix::AxisRotation(axis * (1.0 / std::sqrt(axis.LengthSq())), RandomIn(0, 6.28), turn);
  C3dMatrix::Multiply(scale, turn, m);
  m.m[3][0] = RandomIn(-3, 3);
  m.m[3][1] = RandomIn(-3, 3);
  m.m[3][2] = RandomIn(-3, 3);
  return m;
}

// Along random world rays through a randomly placed object, the inside test agrees with the
// parity of the all-hits crossings at the midpoints between them and beyond them.
void CheckParity(C3dObject& object, uint32_t seed) {
  QSrand(seed);
  int pairs = 0;
  for (int trial = 0; trial < 300; ++trial) {
    object.Transform().SetLocalMatrix(RandomPlacement());
    C3dVector centre;
    object.Transform().WorldMatrix().TransformPoint(C3dVector(0, 0, 0), centre);
    const C3dVector o = centre + RandomPoint(4.0);
    const C3dVector d = (centre + RandomPoint(1.5)) - o;
    if (d.LengthSq() < 1e-6) continue;
    object.Hits().Clear();
    CRay ray(o, d, 0.0, kInf);
    ASSERT_TRUE(object.AllHits(ray, false));
    const std::vector<double> t = PrimitiveDistances(object);
    // The three shapes passed in are convex and closed, so a line crosses the surface twice or not
    // at all.
    ASSERT_TRUE(t.size() == 0 || t.size() == 2) << trial;
    std::vector<double> probes;
    if (t.empty()) {
      probes = {-2, 0, 0.5, 1, 3};
    } else {
      ASSERT_LE(t[0], t[1]);
      // A grazing pair leaves its midpoint too near the surface for the inside test to be decided
      // reliably.
      if (t[1] - t[0] < 1e-6) continue;
      ++pairs;
      probes = {t[0] - 0.5, 0.5 * (t[0] + t[1]), t[1] + 0.5};
    }
    for (size_t i = 0; i < probes.size(); ++i) {
      // Only the second probe of a crossing ray lies between the two hits; on a miss all five
      // probes must be outside.
      const bool expectInside = t.size() == 2 && i == 1;
      EXPECT_EQ(object.IsInside(At(o, d, probes[i])), expectInside) << trial << " probe " << i;
    }
  }
  EXPECT_GT(pairs, 50);
}

TEST(PrimitiveObjects, RandomRaysAgreeWithTheInsideTest) {
  auto cone = Make<C3dCone>();
  CheckParity(*cone, 11);
  auto cube = Make<C3dCube>();
  CheckParity(*cube, 12);
  auto cylinder = Make<C3dCylinder>();
  CheckParity(*cylinder, 13);
}

TEST(PrimitiveObjects, RandomRaysThroughBooleanPlaneAndDisc) {
  // The plane, with its closing crossing, encloses the half-space below it; a disc encloses
  // nothing however it is crossed.
  auto plane = Make<C3dPlane>();
  plane->SetRenderFlags(C3dPlane::kRenderBooleanMember, true);
  auto circle = Make<C3dCircle>();
  QSrand(14);
  int planePairs = 0, discCrossings = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const C3dMatrix m = RandomPlacement();
    plane->Transform().SetLocalMatrix(m);
    circle->Transform().SetLocalMatrix(m);
    const C3dVector o = RandomPoint(4.0), d = RandomPoint(1.0);
    plane->Hits().Clear();
    circle->Hits().Clear();
    CRay ray(o, d, 0.0, kInf);
    ASSERT_TRUE(plane->AllHits(ray, true));
    ASSERT_TRUE(circle->AllHits(ray, false));
    discCrossings += int(circle->Hits().Count());
    for (uint32_t i = 0; i < circle->Hits().Count(); ++i) {
      const double t = circle->Hits()[i].distance;
      EXPECT_FALSE(circle->IsInside(At(o, d, t - 0.01)));
      EXPECT_FALSE(circle->IsInside(At(o, d, t + 0.01)));
    }
    const std::vector<double> t = PrimitiveDistances(*plane);
    if (t.size() != 2 || t[1] - t[0] < 1e-3) continue;
    ++planePairs;
    // Between the surface and the closing crossing lies the inside; on the other side of the
    // surface the outside (beyond the closing crossing the half-space goes on, unpaired).
    const bool surfaceFirst = plane->Hits()[0].realSurface == 1;
    ASSERT_NE(surfaceFirst, plane->Hits()[1].realSurface == 1);
    const double surface = surfaceFirst ? t[0] : t[1];
    // Gives the side of the surface to probe: with the surface at t = 2 and the closing crossing
    // later, inward is 1, so t = 2.5 is inside and 1.5 outside; with the closing crossing first it
    // is -1 and the two swap.
    const double inward = surfaceFirst ? 1 : -1;
    EXPECT_FALSE(plane->IsInside(At(o, d, surface - inward * 0.5)));
    EXPECT_TRUE(plane->IsInside(At(o, d, surface + inward * 0.5)));
    EXPECT_TRUE(plane->IsInside(At(o, d, 0.5 * (t[0] + t[1]))));
  }
  EXPECT_GT(planePairs, 100);
  EXPECT_GT(discCrossings, 10);
}

}  // namespace
