// The sphere primitive and the sphere light: their hits and surface parameters, the crossing
// kept for a later search of the same ray, crossings, inside tests, bounds and preview shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CPreviewMesh.h"
#include "support/RecordingWireView.h"
#include "ShapeTestSupport.h"

namespace {

// Stands for an open end in tMax and limit, and with both signs it starts the empty box in the
// bounds test.
constexpr double kSphereNone = CLocalHit::kNone;

// Returns either kind through the base class, so one test body can run on both. The caller owns
// the object.
std::unique_ptr<C3dObject> MakeSphere(bool light) {
  return std::unique_ptr<C3dObject>(light ? C3dSphereLight::Create() : C3dSphere::Create());
}

// Scaling comes first, while the sphere's axes still match the world's, so the stretched axes are
// then tilted by the turn. The move comes last and is neither scaled nor turned.
void Turn(C3dObject& object, double sx, double sy, double sz, const C3dVector& at) {
  C3dMatrix turn, m;
  C3dMatrix::AxisRotation(C3dVector(0.3, 0.8, -0.5), 0.9, turn);
  m.SetIdentity();
  m.Scale(sx, sy, sz);
  m *= turn;
  m.Translate(at.x, at.y, at.z);
  object.Transform().SetLocalMatrix(m);
}

// u is the angle about the y axis from +x towards +z, as a fraction of a full turn, and v rises
// from 0 at the south pole to 1 at the north. The angle is mirrored to 1 - u when z is not
// positive, so +z gives 0.25, -z gives 0.75, and +x, with z = 0, gives 1.
TEST(Sphere, FirstHitsOfTheEdgeCases) {
  const struct {
    const char* what;
    double scale;
    C3dVector o, d;
    // Measured in lengths of d in world space. With radius 2 and the origin at z = 10 it is 10 - 2
    // = 8; with d of length 2 a gap of 4 becomes 2.
    double t;
    C3dVector point;
    double u, v;
  } cases[] = {
      // clang-format off
      {"from +z", 1, {0, 0, 5}, {0, 0, -1}, 4, {0, 0, 1}, 0.25, 0.5},
      {"from -z: u mirrored since z is not positive", 1, {0, 0, -5}, {0, 0, 1}, 4, {0, 0, -1}, 0.75, 0.5},
      {"through the north pole: v 1, u 0", 1, {0, 5, 0}, {0, -1, 0}, 4, {0, 1, 0}, 0, 1},
      {"through the south pole: v 0, u 0", 1, {0, -5, 0}, {0, 1, 0}, 4, {0, -1, 0}, 0, 0},
      {"from inside: the exit; z = 0 is not positive, so u = 1 - 0", 1, {0, 0, 0}, {1, 0, 0}, 1, {1, 0, 0}, 1, 0.5},
      {"grazing: the one touching point", 1, {1, 0, 5}, {0, 0, -1}, 5, {1, 0, 0}, 1, 0.5},
      {"from -x", 1, {-5, 0, 0}, {1, 0, 0}, 4, {-1, 0, 0}, 0.5, 0.5},
      {"scaled by 2: world distances", 2, {0, 0, 10}, {0, 0, -1}, 8, {0, 0, 1}, 0.25, 0.5},
      {"a direction of length 2 halves the distance", 1, {0, 0, 5}, {0, 0, -2}, 2, {0, 0, 1}, 0.25, 0.5},
      // clang-format on
  };
  for (bool light : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(light ? "light, " : "sphere, ") + c.what);
      auto sphere = MakeSphere(light);
      C3dMatrix m;
      m.SetIdentity();
      m.Scale(c.scale, c.scale, c.scale);
      sphere->Transform().SetLocalMatrix(m);
      CRenderStats stats;
      CRay ray(c.o, c.d, 0.0, kSphereNone);
      ray.stats = &stats;
      ASSERT_TRUE(sphere->FirstHit(ray));
      EXPECT_NEAR(ray.hitT, c.t, 1e-12);
      EXPECT_EQ(ray.hitObject, sphere.get());
      EXPECT_EQ(ray.hitPart, nullptr);
      EXPECT_TRUE(VectorNear(ray.objectHitPoint, c.point, 1e-12));
      // On a unit sphere about the origin the normal equals the hit point. The world normal below
      // agrees because the scale is the same on all axes.
      EXPECT_TRUE(VectorNear(ray.objectNormal, c.point, 1e-12));
      EXPECT_TRUE(VectorNear(ray.normal, c.point, 1e-12));
      // The object point stays on the unit sphere, and only the world point carries the scale.
      EXPECT_TRUE(VectorNear(ray.hitPoint, c.point * c.scale, 1e-12));
      EXPECT_NEAR(ray.u, c.u, 1e-12);
      EXPECT_NEAR(ray.v, c.v, 1e-12);
      // The u direction has unit length even at the poles, where u itself has no natural
      // direction.
      EXPECT_NEAR(ray.uDirection.LengthSq(), 1.0, 1e-12);
      // The v direction is the fixed y axis and not a tangent of the surface; at the poles it is
      // parallel to the normal.
      EXPECT_TRUE(VectorNear(ray.vDirection, {0, 1, 0}, 0));
      EXPECT_EQ(stats.firstHitHits, 1u);
      EXPECT_EQ(stats.firstHitMisses, 0u);
    }
  }
}

TEST(Sphere, UDirectionFollowsIncreasingU) {
  // Along the u direction at a hit, u grows (away from the seam at u = 0 and 1).
  auto sphere = MakeSphere(false);
  QSrand(11);
  for (int i = 0; i < 200; ++i) {
    const C3dVector target = RandomPoint(0.6);
    // The origin lies opposite the target and the line runs through the centre, so the ray meets
    // the sphere whatever the target's direction.
    CRay ray(C3dVector(0, 0, 0) - target * 10.0, target, 0.0, kSphereNone);
    ASSERT_TRUE(sphere->FirstHit(ray));
    // Near the seam a small step could wrap u from 1 to 0, and near the poles u changes too fast
    // for the comparison to mean anything.
    if (ray.u < 0.05 || ray.u > 0.95 || ray.v < 0.05 || ray.v > 0.95) continue;
    const C3dVector p = ray.objectHitPoint + ray.uDirection * 1e-6;
    double u, v;
    // The step along the tangent leaves the sphere slightly, so the point is brought back to
    // length 1 before its parameters are taken.
    CUnitSphere::SurfaceUV(p * (1.0 / std::sqrt(p.LengthSq())), u, v);
    EXPECT_GT(u, ray.u) << i;
    EXPECT_NEAR(v, ray.v, 1e-9) << i;
    // p has already moved 1e-6 along the direction, so the product is about 1e-6 and not 0; the
    // tolerance allows for that.
    EXPECT_NEAR(ray.uDirection.x * p.x + ray.uDirection.z * p.z, 0.0, 1e-5) << "tangent";
  }
}

// A search ends in one of three ways. A crossing inside the interval is a hit. A crossing past
// tMax but within limit is kept for later, and limit drops to it. Otherwise the ray's serial is
// stored so the sphere is known to be missed. From z = 5 the crossings are at 4 and 6, and both
// ends of the interval are excluded: tMin = 4 passes over the entry and gives 6, while tMax = 4
// keeps the entry instead of reporting it.
TEST(Sphere, MissesAndIntervalsMarkTheRay) {
  auto owned = MakeSphere(false);
  // The cast gives access to the kept crossing's accessors; it holds because MakeSphere(false)
  // creates a C3dSphere.
  auto& sphere = static_cast<C3dSphere&>(*owned);
  const struct {
    const char* what;
    C3dVector o, d;
    double tMin, tMax, limit;
    bool found;
    double t;
    bool lastMissed, pending;
  } cases[] = {
      {"passes by", {2, 0, 5}, {0, 0, -1}, 0, kSphereNone, kSphereNone, false, 0, true, false},
      {"wholly behind", {0, 0, -5}, {0, 0, -1}, 0, kSphereNone, kSphereNone, false, 0, true, false},
      {"starts exactly on the exit",
       {0, 0, 1},
       {0, 0, 1},
       0,
       kSphereNone,
       kSphereNone,
       false,
       0,
       true,
       false},
      {"entry behind tMin: the exit",
       {0, 0, 5},
       {0, 0, -1},
       4.5,
       kSphereNone,
       kSphereNone,
       true,
       6,
       false,
       false},
      {"entry exactly at tMin: the exit",
       {0, 0, 5},
       {0, 0, -1},
       4,
       kSphereNone,
       kSphereNone,
       true,
       6,
       false,
       false},
      {"before the sphere, bound beyond: kept", {0, 0, 5}, {0, 0, -1}, 0, 3, 10, false, 0, false, true},
      {"interval ends exactly at the entry: kept", {0, 0, 5}, {0, 0, -1}, 0, 4, 10, false, 0, false, true},
      {"exit beyond the interval: kept", {0, 0, 5}, {0, 0, -1}, 4.5, 5, 10, false, 0, false, true},
      {"beyond the bound: a miss", {0, 0, 5}, {0, 0, -1}, 0, 3, 3.5, false, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRay ray(c.o, c.d, c.tMin, c.tMax);
    ray.limit = c.limit;
    CRenderStats stats;
    ray.stats = &stats;
    // One sphere serves all the rows, so the mark of the previous ray is cleared before each
    // search.
    sphere.LastTestedRay() = 0;
    EXPECT_EQ(sphere.FirstHit(ray), c.found);
    if (c.found) {
      EXPECT_NEAR(ray.hitT, c.t, 1e-12);
    }
    EXPECT_EQ(sphere.LastTestedRay() == ray.serial, c.lastMissed);
    // A kept crossing and a stored miss exclude each other in these rows; after a hit neither is
    // set.
    EXPECT_EQ(sphere.PendingSerial(ray) == ray.serial, c.pending);
    if (c.pending) {
      EXPECT_LT(ray.limit, c.limit) << "the bound comes down to the kept crossing";
      EXPECT_EQ(ray.limit, sphere.PendingDistance(ray));
    } else {
      // A hit leaves limit alone as well, so lowering it to the reported distance is not done by
      // the sphere.
      EXPECT_EQ(ray.limit, c.limit);
    }
    // A kept crossing still counts as one finished search, with one counter raised.
    EXPECT_EQ(stats.firstHitHits + stats.firstHitMisses, 1u);
  }
}

// The first search stops at 3, short of the entry at 4, so the entry is kept under the ray's
// serial. Later searches with that ray only compare the kept distance with the new interval.
TEST(Sphere, AKeptCrossingAnswersTheSameRayLater) {
  auto owned = MakeSphere(false);
  auto& sphere = static_cast<C3dSphere&>(*owned);
  CRay ray(C3dVector(0, 0, 5), C3dVector(0, 0, -1), 0.0, 3.0);
  ray.limit = kSphereNone;
  ASSERT_FALSE(sphere.FirstHit(ray));
  EXPECT_EQ(ray.limit, 4.0);
  EXPECT_EQ(sphere.PendingDistance(ray), 4.0);
  // The remembered crossing is answered as it stands: moving the sphere now does not change it.
  C3dMatrix moved;
  moved.SetIdentity();
  moved.Translate(0, 0, -1);
  sphere.Transform().SetLocalMatrix(moved);
  const struct {
    double tMin, tMax;
    // Between 4.5 and 10 the moved sphere would be met at 5 and 7, so the false result shows that
    // nothing is solved again. It does not discard the kept crossing either, since the next rows
    // find it. Both ends count here: 4 to 4 succeeds, unlike in a first search.
    bool found;
  } searches[] = {{4.5, 10.0, false}, {0.0, 4.0, true}, {3.0, 10.0, true}, {4.0, 4.0, true}};
  for (const auto& s : searches) {
    // Changing the interval on the same ray object keeps its serial, which is what ties it to the
    // kept crossing.
    ray.tMin = s.tMin;
    ray.tMax = s.tMax;
    EXPECT_EQ(sphere.FirstHit(ray), s.found) << s.tMin << " to " << s.tMax;
    if (s.found) {
      EXPECT_EQ(ray.hitT, 4.0);
    }
  }
  // Another ray along the same line solves afresh against the moved sphere.
  CRay fresh(C3dVector(0, 0, 5), C3dVector(0, 0, -1), 0.0, kSphereNone);
  // The centre is now at z = -1, so the near surface is at z = 0, 5 away from the origin.
  ASSERT_TRUE(sphere.FirstHit(fresh));
  EXPECT_NEAR(fresh.hitT, 5.0, 1e-12);
}

// The light finds nothing up to 3 and leaves no trace: limit stays open and the ray is not marked
// as a miss. Each later search of the same ray therefore solves the crossings again for its own
// interval.
TEST(SphereLight, NeverKeepsACrossing) {
  auto light = MakeSphere(true);
  CRay ray(C3dVector(0, 0, 5), C3dVector(0, 0, -1), 0.0, 3.0);
  ray.limit = kSphereNone;
  EXPECT_FALSE(light->FirstHit(ray));
  EXPECT_EQ(ray.limit, kSphereNone);
  EXPECT_NE(light->LastTestedRay(), ray.serial);
  ray.tMax = 10.0;
  ASSERT_TRUE(light->FirstHit(ray)) << "the same ray tested again computes again";
  EXPECT_NEAR(ray.hitT, 4.0, 1e-12);
  // With tMin past the entry at 4, the exit at 6 is the answer.
  ray.tMin = 4.5;
  ASSERT_TRUE(light->FirstHit(ray));
  EXPECT_NEAR(ray.hitT, 6.0, 1e-12) << "from inside the interval: the far side";
}

// Both crossings are recorded even when they lie behind the origin, as -1 and 1 from the centre
// show. A touching line gives two equal records, so the number of crossings stays even.
TEST(Sphere, AllHitsGivesBothCrossingsWhateverTheInterval) {
  for (bool light : {false, true}) {
    SCOPED_TRACE(light ? "light" : "sphere");
    const struct {
      C3dVector o, d;
      std::vector<double> t;
    } cases[] = {
        {{0, 0, 5}, {0, 0, -1}, {4, 6}},
        {{0, 0, 0}, {0, 0, 1}, {-1, 1}},
        {{1, 0, 5}, {0, 0, -1}, {5, 5}},  // grazing: twice the same distance
        {{1.5, 0, 5}, {0, 0, -1}, {}},
    };
    for (const auto& c : cases) {
      auto sphere = MakeSphere(light);
      CRay ray(c.o, c.d, 10.0, 11.0);  // the interval does not matter
      CRenderStats stats;
      ray.stats = &stats;
      // True also comes back for the line that passes by at x = 1.5 and records nothing.
      EXPECT_TRUE(sphere->AllHits(ray, true));
      ASSERT_EQ(sphere->Hits().Count(), c.t.size());
      for (uint32_t i = 0; i < sphere->Hits().Count(); ++i) {
        const CHitRecord& r = sphere->Hits()[i];
        EXPECT_NEAR(r.distance, c.t[i], 1e-12);
        EXPECT_EQ(r.realSurface, 1);
        EXPECT_TRUE(VectorNear(r.localPoint, At(c.o, c.d, c.t[i]), 1e-12));
        // Exact equality: the normal is the local point itself, facing outwards at the entry and
        // the exit alike.
        EXPECT_TRUE(VectorNear(r.localNormal, r.localPoint, 0));
      }
      EXPECT_EQ(stats.firstHitHits + stats.firstHitMisses, 0u) << "crossings are not counted";
    }
  }
}

// Density is 1 minus the distance from the centre in object space. Outside it goes below zero, to
// -1 at distance 2, where the slab's stays at 0. A point on the surface is not inside.
TEST(Sphere, InsideAndDensity) {
  const struct {
    C3dVector local;
    bool inside;
    double density;
  } cases[] = {
      {{0, 0, 0}, true, 1.0},   {{0.5, 0, 0}, true, 0.5}, {{0, 0.6, 0.8}, false, 0.0},
      {{0, -1, 0}, false, 0.0}, {{2, 0, 0}, false, -1.0}, {{0.999, 0, 0}, true, 0.001},
  };
  for (bool light : {false, true}) {
    auto sphere = MakeSphere(light);
    C3dMatrix m;
    m.SetIdentity();
    m.Scale(2, 3, 4);
    m.Translate(1, 2, 3);
    sphere->Transform().SetLocalMatrix(m);
    for (const auto& c : cases) {
      // Each local point is carried to world space by the same scale and move as the matrix: (0,
      // 0.6, 0.8) becomes (1, 3.8, 6.2). The expected densities stay the same because the stretch
      // is undone before measuring.
      const C3dVector world(c.local.x * 2 + 1, c.local.y * 3 + 2, c.local.z * 4 + 3);
      EXPECT_EQ(sphere->IsInside(world), c.inside) << light << " " << c.local.x << " " << c.local.y;
      EXPECT_NEAR(sphere->GetDensity(world), c.density, 1e-12);
    }
  }
}

TEST(Sphere, CrossingParityMatchesInside) {
  QSrand(404);
  for (bool light : {false, true}) {
    auto sphere = MakeSphere(light);
    // Unequal scales, a turn and a move together make the check depend on the whole transform and
    // not on the unit sphere alone.
    Turn(*sphere, 1.5, 0.5, 1.0, C3dVector(0.2, -0.3, 0.1));
    EXPECT_GT(CheckObjectCrossingParity(*sphere, 2000, 2.5), 150);
  }
}

// Transforming the corners of the unit sphere's own box would give too large a box for a turned
// ellipsoid. The result is therefore held against a dense sampling of the surface from both sides.
TEST(Sphere, WorldBoxIsExactForATurnedEllipsoid) {
  for (bool light : {false, true}) {
    auto sphere = MakeSphere(light);
    Turn(*sphere, 2.0, 0.5, 1.0, C3dVector(3, -1, 2));
    C3dBox box;
    sphere->ComputeWorldBounds(box, sphere->Transform().WorldMatrix());
    // Every surface point lies inside and each face of the box is touched.
    C3dBox reached(C3dVector(kSphereNone), C3dVector(-kSphereNone));
    // The polar angle includes both ends so that the poles are sampled; the angle around the axis
    // stops before a full turn, which would repeat its first point.
    for (int i = 0; i <= 400; ++i) {
      const double theta = CMath::pi_ * i / 400;
      for (int j = 0; j < 400; ++j) {
        const double phi = CMath::_2pi_ * j / 400;
        C3dVector p;
        sphere->Transform().WorldMatrix().TransformPoint(
            C3dVector(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)), p);
        reached.Extend(p);
      }
    }
    // Indexing from x reads y and z as the next two doubles. Samples can fall just short of the
    // true extreme, so containment is checked to 1e-12 but tightness only to 1e-3.
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE((&box.min.x)[k], (&reached.min.x)[k] + 1e-12);
      EXPECT_GE((&box.max.x)[k], (&reached.max.x)[k] - 1e-12);
      EXPECT_NEAR((&box.min.x)[k], (&reached.min.x)[k], 1e-3) << "tight on axis " << k;
      EXPECT_NEAR((&box.max.x)[k], (&reached.max.x)[k], 1e-3) << "tight on axis " << k;
    }
  }
}

// The meshes belong to the class and not to an object, so they are created before use and deleted
// at the end. The levels are passed in the order selected, fast, standard.
TEST(Sphere, ThreePreviewMeshesChosenByHowTheViewDraws) {
  ASSERT_EQ(C3dSphere::CreatePreviewMeshes(), 0);
  ASSERT_EQ(C3dSphere::BuildPreviewMeshes(16, 8, 32), 0);
  const CPreviewMeshLevels& meshes = C3dSphere::PreviewMeshes();
  const struct {
    const CPreviewMesh* mesh;
    uint32_t n;
  } cases[] = {{meshes.Selected(), 16}, {meshes.Fast(), 8}, {meshes.Standard(), 32}};
  for (const auto& c : cases) {
    ASSERT_NE(c.mesh, nullptr);
    // A level n gives n + 1 rings of n points, with the poles as rings too. For 16 that is 272
    // points, and 272 edges around the rings plus 256 between them, 528 in all.
    EXPECT_EQ(c.mesh->Vertices().Count(), (c.n + 1) * c.n);
    EXPECT_EQ(c.mesh->Edges().Count(), (c.n + 1) * c.n + c.n * c.n);
    EXPECT_TRUE(VectorNear(c.mesh->Vertices()[0], {0, 1, 0}, 0));
    EXPECT_TRUE(VectorNear(c.mesh->Vertices()[c.n * c.n], {0, -1, 0}, 1e-12))
        << "the last ring at the south pole";
    for (uint32_t e = 0; e < c.mesh->Edges().Count(); ++e) {
      ASSERT_LT(c.mesh->Edges()[e].first, c.mesh->Vertices().Count());
      ASSERT_LT(c.mesh->Edges()[e].second, c.mesh->Vertices().Count());
    }
  }
  auto sphere = MakeSphere(false);
  const struct {
    bool fast, selected;
    uint32_t n;
  } draws[] = {{true, true, 8}, {false, true, 16}, {false, false, 32}};
  // Fast drawing takes precedence over selection: the first row asks for both and gets level 8.
  for (const auto& d : draws) {
    sphere->SetFlags(C3dObject::kSelected, d.selected);
    RecordingWireView view;
    EXPECT_TRUE(sphere->DrawWireframe(view, 0, d.fast));
    EXPECT_EQ(view.lines.size(), (d.n + 1) * d.n + d.n * d.n);
  }
  // Building again refills the existing meshes, so the reference taken earlier shows the new
  // contents.
  ASSERT_EQ(C3dSphere::BuildPreviewMeshes(0, 8, 8), 0);
  EXPECT_EQ(meshes.Selected()->Vertices().Count(), 0u) << "level 0 leaves the mesh empty";
  // Deleting resets the shared pointers to null, so this test leaves no meshes behind.
  EXPECT_EQ(C3dSphere::DeletePreviewMeshes(), 0);
  EXPECT_EQ(C3dSphere::PreviewMeshes().Standard(), nullptr);
}

}  // namespace
