// The torus: its ray tests against the quartic and a brute-force march (grazing rays, thin
// tubes), crossings, the inside test of the true tube, the box that follows the radii, the shared
// preview shape, stored entries in both byte orders and radius tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "objects/C3dTorusType.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/CPreviewMesh.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/ElementIds.h"
#include "support/RecordingWireView.h"
#include "EntryBytes.h"
#include "ShapeTestSupport.h"

namespace {

// Tests the torus, a ring around the y axis in the plane y = 0, against known crossings, an
// independent numeric search and stored entries. A CRay carries the search interval in and the
// nearest hit out, with kTorusNone as its upper end when no limit is wanted. AllHits instead adds
// its crossings to a list kept on the object, which TorusDistances reads. That list grows from
// call to call, so a test needs a new torus or a cleared list unless it wants the crossings
// together. The preview shape belongs to the class and is made and deleted around its test.
constexpr double kTorusNone = CLocalHit::kNone;

// The major radius runs from the axis to the middle of the tube and the minor one is the tube's
// own. Create returns a base pointer, which is cast and owned here.
std::unique_ptr<C3dTorusType> MakeTorus(double major, double minor) {
  std::unique_ptr<C3dTorusType> torus(static_cast<C3dTorusType*>(C3dTorusType::Create()));
  torus->SetShape(major, minor);
  return torus;
}

// Keeps the order of the object's list, so callers that compare by index depend on AllHits leaving
// it sorted.
std::vector<double> TorusDistances(C3dObject& object) {
  std::vector<double> t;
  for (uint32_t i = 0; i < object.Hits().Count(); ++i) t.push_back(object.Hits()[i].distance);
  return t;
}

// With radii 3 and 1 the tube covers 2 to 4 and -4 to -2 along x. A ray from x = 10 towards -x
// therefore crosses at 6, 8, 12 and 14. The ray at height 1.5 passes above the tube, whose top is
// at 1.
TEST(Torus, EdgeCasesOfTheRingWithRadii3And1) {
  const struct {
    const char* what;
    C3dVector o, d;
    bool found;
    double t;
    C3dVector point, normal;
    std::vector<double> all;
  } cases[] = {
      {"along x through the ring", {10, 0, 0}, {-1, 0, 0}, true, 6, {4, 0, 0}, {1, 0, 0}, {6, 8, 12, 14}},
      {"down the axis through the hole", {0, 10, 0}, {0, -1, 0}, false, 0, {}, {}, {}},
      {"down onto the top of the tube", {3, 10, 0}, {0, -1, 0}, true, 9, {3, 1, 0}, {0, 1, 0}, {9, 11}},
      {"up from below, off the axis", {0, -10, 3}, {0, 1, 0}, true, 9, {0, -1, 3}, {0, -1, 0}, {9, 11}},
      {"from inside the tube", {3, 0, 0}, {1, 0, 0}, true, 1, {4, 0, 0}, {1, 0, 0}, {-7, -5, -1, 1}},
      {"above the ring, parallel to it", {10, 1.5, 0}, {-1, 0, 0}, false, 0, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new torus for each case keeps the previous case's crossings out of the list.
    auto torus = MakeTorus(3, 1);
    CRenderStats stats;
    CRay ray(c.o, c.d, 0.0, kTorusNone);
    ray.stats = &stats;
    ASSERT_EQ(torus->FirstHit(ray), c.found);
    // Each FirstHit call must count as exactly one hit or one miss. This is read before AllHits
    // runs with the same ray.
    EXPECT_EQ(stats.firstHitHits, c.found ? 1u : 0u);
    EXPECT_EQ(stats.firstHitMisses, c.found ? 0u : 1u);
    if (c.found) {
      EXPECT_NEAR(ray.hitT, c.t, 1e-9);
      EXPECT_TRUE(VectorNear(ray.objectHitPoint, c.point, 1e-9));
      EXPECT_TRUE(VectorNear(ray.objectNormal, c.normal, 1e-9));
      // The torus has no transform here, so the world normal equals the object normal.
      EXPECT_TRUE(VectorNear(ray.normal, c.normal, 1e-9));
      EXPECT_EQ(ray.hitPart, nullptr);
    }
    // Unlike FirstHit, AllHits covers the whole line and not just the ray's interval: from x = 3
    // inside the tube it also lists -7, -5 and -1, which lie behind the start.
    EXPECT_TRUE(torus->AllHits(ray, false));
    const std::vector<double> t = TorusDistances(*torus);
    ASSERT_EQ(t.size(), c.all.size());
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.all[i], 1e-9) << i;
  }
}

// The line crosses at 6, 8, 12 and 14, and FirstHit must return the smallest of these within the
// interval. From 7 to 13 that is 8, where the ray leaves the tube; 8.001 to 11.999 lies wholly in
// the hole and finds nothing.
TEST(Torus, OnlyCrossingsInsideTheIntervalCount) {
  auto torus = MakeTorus(3, 1);
  const struct {
    double tMin, tMax, t;
    bool found;
  } cases[] = {{0, 5.999, 0, false}, {6.001, 100, 8, true}, {0, 6.001, 6, true},  {8.001, 11.999, 0, false},
               {7, 13, 8, true},     {-7, 0, 0, false},     {-20, -0.5, 0, false}};
  for (const auto& c : cases) {
    CRay ray(C3dVector(10, 0, 0), C3dVector(-1, 0, 0), c.tMin, c.tMax);
    EXPECT_EQ(torus->FirstHit(ray), c.found) << c.tMin << " to " << c.tMax;
    if (c.found) {
      EXPECT_NEAR(ray.hitT, c.t, 1e-9);
    }
  }
}

TEST(Torus, AllHitsNormalsAreTheGradientAndTheListEndsSorted) {
  auto torus = MakeTorus(3, 1);
  CRay first(C3dVector(10, 0, 0), C3dVector(-1, 0, 0), 0.0, kTorusNone);
  CRay second(C3dVector(3, 10, 0), C3dVector(0, -1, 0), 0.0, kTorusNone);
  ASSERT_TRUE(torus->AllHits(first, false));
  // No Clear between the two calls: the second adds 9 and 11 to the first ray's four crossings.
  ASSERT_TRUE(torus->AllHits(second, false));
  // The whole list is sorted, the earlier call's crossings among the later ones.
  const std::vector<double> t = TorusDistances(*torus);
  const std::vector<double> expected = {6, 8, 9, 11, 12, 14};
  ASSERT_EQ(t.size(), expected.size());
  for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], expected[i], 1e-9) << "sorted across both calls";
  const CHitRecord& outer = torus->Hits()[0];
  // The gradient of (rho - R)² + y² - r², with rho the distance from the axis, is 2 · (4 - 3) = 2
  // along x at (4, 0, 0). Only the world normal is brought to unit length.
  EXPECT_TRUE(VectorNear(outer.localNormal, {2, 0, 0}, 1e-9)) << "not normalised in the crossing list";
  EXPECT_TRUE(VectorNear(outer.worldNormal, {1, 0, 0}, 1e-9));
  EXPECT_EQ(outer.realSurface, 1);
}

// A point is inside when (rho - 3)² + y² is less than 1, with rho its distance from the axis.
// Points on the surface, such as (3, 1, 0), count as outside. (3.7, 0.6, 0) gives 0.49 + 0.36 =
// 0.85 and is in; (3.7, 0.72, 0) gives 1.0084 and is out, though a box around the tube would hold
// both.
TEST(Torus, InsideIsTheTrueTube) {
  const struct {
    C3dVector p;
    bool inside;
  } cases[] = {
      {{3, 0, 0}, true},      {{3, 1, 0}, false},      {{4, 0, 0}, false},     {{3.9, 0, 0}, true},
      {{2.1, 0, 0}, true},    {{0, 0, 0}, false},      {{3.7, 0.6, 0}, true},  {{3.7, 0.72, 0}, false},
      {{0, 0.5, -3.5}, true}, {{2.2, 0.61, 0}, false}, {{3, -0.999, 0}, true},
  };
  auto torus = MakeTorus(3, 1);
  for (const auto& c : cases)
    EXPECT_EQ(torus->IsInside(c.p), c.inside) << c.p.x << ", " << c.p.y << ", " << c.p.z;
}

// The crossings of a line with the torus found by marching its implicit function in small steps
// and bisecting each change of sign.
std::vector<double> MarchTorus(const C3dVector& o, const C3dVector& d, double R, double r, double from,
                               double to) {
  // Negative inside the tube and positive outside. For radii 3 and 1, the tube's middle at (3, 0,
  // 0) gives 17² - 324 = -35, and the origin gives 8² = 64.
  auto f = [&](double t) {
    const C3dVector p = At(o, d, t);
    const double k = p.LengthSq() + R * R - r * r;
    return k * k - 4.0 * R * R * (p.x * p.x + p.z * p.z);
  };
  std::vector<double> roots;
  // Two crossings within one step can leave no change of sign, so the step has to be small beside
  // the tube. For radii 3 and 1 the caller's span is 42, which makes a step of 0.00021.
  const int steps = 200000;
  double t0 = from, f0 = f(t0);
  for (int i = 1; i <= steps; ++i) {
    const double t1 = from + (to - from) * i / steps, f1 = f(t1);
    // Zero counts with the positive side, so a root that falls exactly on a sample is recorded
    // once and not in both neighbouring steps.
    if ((f0 < 0.0) != (f1 < 0.0)) {
      double lo = t0, hi = t1;
      for (int k = 0; k < 100; ++k) {
        const double mid = 0.5 * (lo + hi);
        // lo keeps the sign found at the start of the step, so the crossing stays between lo and
        // hi. A hundred halvings go beyond what a double can resolve.
        if ((f(mid) < 0.0) == (f0 < 0.0))
          lo = mid;
        else
          hi = mid;
      }
      roots.push_back(0.5 * (lo + hi));
    }
    t0 = t1;
    f0 = f1;
  }
  return roots;
}

TEST(Torus, GrazingRaysAndThinTubesAgreeWithABruteForceMarch) {
  const struct { double R, r; } tori[] = {{3, 1}, {1, 0.01}, {2, 0.05}, {1, 0.002}};
  // A fixed seed repeats the same rays on each run, so a ray number in a failure message can be
  // found again.
  QSrand(77);
  int grazing = 0;
  for (const auto& shape : tori) {
    SCOPED_TRACE(::testing::Message() << "R " << shape.R << " r " << shape.r);
    auto torus = MakeTorus(shape.R, shape.r);
    for (int i = 0; i < 60; ++i) {
      // Rays aimed just inside or outside the tube's silhouette seen from afar.
      const double angle = RandomIn(0.0, CMath::_2pi_);
      const double slope = RandomIn(-0.3, 0.3);
      const double offset = shape.r * (1.0 + RandomIn(-0.02, 0.02));
      const C3dVector d(std::cos(angle), slope, std::sin(angle));
      const double reach = 4.0 * (shape.R + shape.r) + 5.0;
      // Tangent to the outer edge of the ring at height y = offset·(±1) seen along d.
      const C3dVector side(-std::sin(angle), 0.0, std::cos(angle));
      const C3dVector target = side * (shape.R + RandomIn(-0.3, 0.3) * shape.r) + C3dVector(0.0, offset, 0.0);
      // Stepping back by reach puts the start well outside the torus and the target at t = reach,
      // the middle of the marched range.
      const C3dVector o = target - d * reach;
      const std::vector<double> marched = MarchTorus(o, d, shape.R, shape.r, 0.0, 2.0 * reach);
      CRay ray(o, d, 0.0, kTorusNone);
      const bool found = torus->FirstHit(ray);
      // The torus is shared by 60 rays, so the previous ray's crossings must go before the next
      // list is compared.
      torus->Hits().Clear();
      ASSERT_TRUE(torus->AllHits(ray, false));
      const std::vector<double> all = TorusDistances(*torus);
      if (marched.empty()) {
        EXPECT_FALSE(found) << "ray " << i;
        continue;
      }
      ++grazing;
      ASSERT_TRUE(found) << "ray " << i << " missed a crossing at " << marched.front();
      // The allowance grows with the distance travelled: for radii 3 and 1, reach is 21 and the
      // tolerance 0.000021.
      const double tolerance = 1e-6 * reach;
      EXPECT_NEAR(ray.hitT, marched.front(), tolerance) << "ray " << i;
      // Separate crossings are each in the list (touching pairs may merge).
      for (double t : marched) {
        // Starts from the no-hit value, so an empty list fails the comparison below instead of
        // passing unnoticed.
        double nearest = kTorusNone;
        for (double a : all) nearest = std::min(nearest, std::fabs(a - t));
        EXPECT_LT(nearest, tolerance) << "ray " << i << " crossing " << t;
      }
    }
  }
  // Rays that miss skip the distance checks, so without this count the test could pass having
  // compared almost nothing. There are 240 rays in all.
  EXPECT_GT(grazing, 100) << "enough rays must actually touch the tube";
}

TEST(Torus, CrossingParityMatchesInside) {
  QSrand(31);
  // The last shape has a hole of radius only 0.1, which puts opposite sides of the tube close
  // together.
  const struct { double R, r; } tori[] = {{3, 1}, {1, 0.25}, {1, 0.9}};
  for (const auto& shape : tori) {
    auto torus = MakeTorus(shape.R, shape.r);
    C3dMatrix turn, m;
    C3dMatrix::AxisRotation(C3dVector(1, 0.5, 0.2), 0.7, turn);
    m.SetIdentity();
    // Uneven scaling followed by a turn means that distances and directions differ between object
    // and world space, so a mix-up of the two would upset the parity.
    m.Scale(0.5, 1.0, 0.8);
    m *= turn;
    torus->Transform().SetLocalMatrix(m);
    EXPECT_GT(CheckObjectCrossingParity(*torus, 2000, 1.5 * (shape.R + shape.r)), 150)
        << shape.R << " " << shape.r;
  }
}

TEST(Torus, SurfaceParametersAndTheirDirections) {
  auto torus = MakeTorus(3, 1);
  QSrand(5);
  for (int i = 0; i < 300; ++i) {
    CRay ray(RandomPoint(8.0), RandomPoint(1.0), 0.0, kTorusNone);
    // Random rays may miss; only hits have surface parameters to check.
    if (!torus->FirstHit(ray)) continue;
    const C3dVector n = ray.objectNormal;
    EXPECT_NEAR(ray.uDirection.LengthSq(), 1.0, 1e-9);
    EXPECT_NEAR(ray.vDirection.LengthSq(), 1.0, 1e-9);
    EXPECT_NEAR(Dot(ray.uDirection, n), 0.0, 1e-9) << "tangent";
    EXPECT_NEAR(Dot(ray.vDirection, n), 0.0, 1e-9) << "tangent";
    EXPECT_NEAR(Dot(ray.uDirection, ray.vDirection), 0.0, 1e-9);
    // u and v grow along their directions (away from where they wrap).
    const C3dVector q = ray.objectHitPoint;
    const double rho = std::sqrt(q.x * q.x + q.z * q.z);
    // Skips points near z = 0 and near the top and bottom of the tube, where a parameter may jump
    // back to its start and a small step would seem to lower it.
    if (std::fabs(q.z) < 0.1 || std::fabs(rho - 3.0) < 0.1 || q.y > 0.9) continue;
    for (int which = 0; which < 2; ++which) {
      const C3dVector step = (which == 0 ? ray.uDirection : ray.vDirection) * 1e-5;
      // Back onto the surface along the normal, then the parameters there.
      C3dVector p = q + step;
      const double pr = std::sqrt(p.x * p.x + p.z * p.z);
      // The nearest point on the ring's centre circle: x and z are rescaled to distance 3 from the
      // axis. Going one minor radius, 1, from there towards p lands on the surface again.
      const C3dVector centre(p.x * 3.0 / pr, 0.0, p.z * 3.0 / pr);
      const C3dVector out = p - centre;
      p = centre + out * (1.0 / std::sqrt(out.LengthSq()));
      // Starts 0.5 outside the surface and looks back along the normal. The hole has radius 2, so
      // even from the inner rim the start stays short of the opposite side and the probe meets the
      // intended spot.
      CRay probe(p + n * 0.5, C3dVector(0, 0, 0) - n, 0.0, kTorusNone);
      ASSERT_TRUE(torus->FirstHit(probe));
      const double before = which == 0 ? ray.u : ray.v;
      const double after = which == 0 ? probe.u : probe.v;
      EXPECT_GT(after, before) << (which == 0 ? "u" : "v") << " at ray " << i;
    }
  }
}

TEST(Torus, RadiusTracksMoveTheBoxAndTheSurface) {
  auto torus = MakeTorus(3, 1);
  bool changed = false;
  ASSERT_EQ(torus->SetKey(0.0, changed, C3dTorusType::kParamMajorRadius), 0);
  torus->SetRadii(5, 1);
  ASSERT_EQ(torus->SetKey(1.0, changed, C3dTorusType::kParamMajorRadius), 0);
  // The radius is already 5 from the setter, so this evaluation shows only that the key holds; the
  // one at 0.5 below proves that the track moves the radius, to 4, and the box with it, to 4 + 1 =
  // 5.
  ASSERT_EQ(torus->Evaluate(1.0, changed, -1), 0);
  EXPECT_EQ(torus->MajorRadius(), 5.0);
  EXPECT_TRUE(VectorNear(torus->GetLocalBounds().min, {-6, -1, -6}, 0));
  EXPECT_TRUE(VectorNear(torus->GetLocalBounds().max, {6, 1, 6}, 0));
  CRay ray(C3dVector(10, 0, 0), C3dVector(-1, 0, 0), 0.0, kTorusNone);
  ASSERT_TRUE(torus->FirstHit(ray));
  // The outer rim is now at 5 + 1 = 6, and 10 - 6 = 4.
  EXPECT_NEAR(ray.hitT, 4.0, 1e-9);
  ASSERT_EQ(torus->Evaluate(0.5, changed, -1), 0);
  EXPECT_DOUBLE_EQ(torus->MajorRadius(), 4.0);
  EXPECT_DOUBLE_EQ(torus->GetLocalBounds().max.x, 5.0);
}

TEST(Torus, CopiesTakeTheRadiiAndTheirBox) {
  auto source = MakeTorus(2.5, 0.5);
  // The copy's target comes from the source's own creator, so the cast below relies on that
  // creator making a torus.
  std::unique_ptr<C3dObject> made(source->GetCreator()());
  auto& copy = static_cast<C3dTorusType&>(*made);
  ASSERT_EQ(source->CopyTo(&copy), 0);
  EXPECT_EQ(copy.MajorRadius(), 2.5);
  EXPECT_EQ(copy.MinorRadius(), 0.5);
  EXPECT_TRUE(VectorNear(copy.GetLocalBounds().max, {3, 0.5, 3}, 0));
}

TEST(Torus, WorldBoxHoldsTheSampledSurface) {
  auto torus = MakeTorus(3, 1);
  C3dMatrix m;
  m.SetIdentity();
  // Scaling comes first and the shift is not scaled. In x the local -4 to 4 becomes -8 to 8 and
  // then -7 to 9; y becomes 1 to 3 and z becomes -1 to 7.
  m.Scale(2, 1, 1);
  m.Translate(1, 2, 3);
  C3dBox box;
  torus->ComputeWorldBounds(box, m);
  EXPECT_TRUE(VectorNear(box.min, {-7, 1, -1}, 1e-9));
  EXPECT_TRUE(VectorNear(box.max, {9, 3, 7}, 1e-9));
}

TEST(Torus, OneSharedShapeRefilledWhenATorusDiffers) {
  ASSERT_EQ(C3dTorusType::CreatePreviewMeshes(), 0);
  auto a = MakeTorus(3, 1);
  auto b = MakeTorus(2, 0.5);
  const struct {
    C3dTorusType* torus;
    int32_t detail;
    uint32_t vertices;
  } draws[] = {
      {a.get(), 8, 64}, {a.get(), 8, 64}, {b.get(), 8, 64}, {b.get(), 6, 36}, {a.get(), 6, 36},
  };
  for (const auto& d : draws) {
    RecordingWireView view;
    EXPECT_TRUE(d.torus->DrawWireframe(view, d.detail, false));
    const CPreviewMesh* mesh = C3dTorusType::PreviewMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Vertices().Count(), d.vertices);
    // Along each ring, ring to ring, and the last ring back to the first.
    EXPECT_EQ(mesh->Edges().Count(), 2 * d.vertices);
    EXPECT_EQ(view.lines.size(), 2 * d.vertices);
    EXPECT_NEAR(mesh->Vertices()[0].y, d.torus->MinorRadius(), 1e-12) << "beta 0 is the top of the tube";
    // The second vertex of the first ring: one step round the tube, towards the outer rim.
    const double step = 360.0 / d.detail * 0.01745329251994;
    EXPECT_NEAR(mesh->Vertices()[1].x, d.torus->MinorRadius() * std::sin(step) + d.torus->MajorRadius(),
                1e-9);
    EXPECT_NEAR(mesh->Vertices()[1].z, 0.0, 1e-12);
  }
  // Deleting must also reset the shared pointer, or later callers would get a shape that is gone.
  EXPECT_EQ(C3dTorusType::DeletePreviewMeshes(), 0);
  EXPECT_EQ(C3dTorusType::PreviewMesh(), nullptr);
}

// ---- stored entries

TEST(Torus, EntriesRoundTripInBothByteOrders) {
  for (bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "keyed radii" : "plain");
    EntryDocument doc;
    auto written = MakeTorus(3.25, 0.75);
    written->SetId(ElementIds::Allocate());
    written->SetName("Ring");
    if (keyed) {
      bool changed = false;
      for (double time : {0.0, 2.0}) {
        // The keys are (3, 0.5) at time 0 and (5, 1) at time 2, major radius first. The halfway
        // values checked after reading are therefore 4 and 0.75, with the box reaching 4.75.
        written->SetShape(3.0 + time, 0.5 + time / 4);
        ASSERT_EQ(written->SetKey(time, changed, C3dTorusType::kParamMinorRadius), 0);
        ASSERT_EQ(written->SetKey(time, changed, C3dTorusType::kParamMajorRadius), 0);
      }
    }
    ASSERT_EQ(written->WriteElement(&doc.env, &doc.buffer), 0);
    const CResRef key(written->GetClassName(), written->Id());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(doc.env.GetEntryBytes(key, bytes));
    ASSERT_EQ(bytes.size(), written->GetRecordSize());
    // The torus's own block sits at the end of the entry. It stores the minor radius before the
    // major one, the reverse of SetShape's order, then two values that are non-zero exactly when
    // the radii have tracks.
    const size_t own = bytes.size() - C3dTorusType::kOwnRecordSize;
    CByteReader in(bytes.data() + own, C3dTorusType::kOwnRecordSize, Endian::Little);
    EXPECT_EQ(in.I32(), 1);
    EXPECT_EQ(in.F64(), written->MinorRadius());
    EXPECT_EQ(in.F64(), written->MajorRadius());
    EXPECT_EQ(in.U32() != 0, keyed);
    EXPECT_EQ(in.U32() != 0, keyed);
    // The entry is read first as written and then after the swapped bytes have replaced it under
    // the same key, so the order of the two passes matters.
    for (bool swap : {false, true}) {
      SCOPED_TRACE(swap ? "other byte order" : "this byte order");
      if (swap) {
        // The widths are those of the fields just read, 4 + 8 + 8 + 4 + 4 = 28 bytes; each field
        // is reversed within itself.
        const std::vector<uint8_t> other = SwappedEntry(bytes, false, {4, 8, 8, 4, 4});
        ASSERT_TRUE(doc.env.PutEntryBytes(key, other.data(), uint32_t(other.size())));
      }
      std::unique_ptr<C3dTorusType> read(static_cast<C3dTorusType*>(C3dTorusType::Create()));
      CSubscriber buffer(CSuCreation(&doc.env, 0));
      ASSERT_EQ(read->ReadElement(&doc.env, &buffer, written->Id()), 0);
      EXPECT_EQ(read->RecordIsSwapped(), swap);
      EXPECT_STREQ(read->Name(), "Ring");
      EXPECT_EQ(read->MinorRadius(), written->MinorRadius());
      EXPECT_EQ(read->MajorRadius(), written->MajorRadius());
      EXPECT_TRUE(VectorNear(read->GetLocalBounds().max, written->GetLocalBounds().max, 0))
          << "the box follows";
      for (int32_t p : {C3dTorusType::kParamMinorRadius, C3dTorusType::kParamMajorRadius}) {
        CAnimTrack* track = read->HasTracks() ? read->Tracks().GetTrack(p) : nullptr;
        EXPECT_EQ(track != nullptr, keyed) << p;
      }
      if (keyed) {
        bool changed = false;
        ASSERT_EQ(read->Evaluate(1.0, changed, -1), 0);
        EXPECT_DOUBLE_EQ(read->MajorRadius(), 4.0);
        EXPECT_DOUBLE_EQ(read->MinorRadius(), 0.75);
        EXPECT_DOUBLE_EQ(read->GetLocalBounds().max.x, 4.75);
      }
    }
  }
}

TEST(Torus, DamagedEntriesAreRefused) {
  EntryDocument doc;
  auto written = MakeTorus(3, 1);
  written->SetId(ElementIds::Allocate());
  ASSERT_EQ(written->WriteElement(&doc.env, &doc.buffer), 0);
  const CResRef key(written->GetClassName(), written->Id());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(doc.env.GetEntryBytes(key, bytes));
  // The own block is 28 bytes. The cuts take its last byte, its two track values, all but its
  // first byte, and the whole block; each must be refused with result 2.
  for (uint32_t cut : {1u, 8u, 27u, 28u}) {
    ASSERT_TRUE(doc.env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size() - cut)));
    std::unique_ptr<C3dTorusType> read(static_cast<C3dTorusType*>(C3dTorusType::Create()));
    CSubscriber buffer(CSuCreation(&doc.env, 0));
    EXPECT_EQ(read->ReadElement(&doc.env, &buffer, written->Id()), 2) << cut << " bytes short";
    read->DiscardReadState();
  }
}

}  // namespace
