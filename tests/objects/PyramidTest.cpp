// The pyramid primitive and the square spotlight that shares its shape: face crossings with the
// rounded side slopes, ties, crossings of the whole line, the strict inside test, the light's
// lit region and fall-offs, its infinite form, preview shapes and stored entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dPyramid.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/CPreviewMesh.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/ElementIds.h"
#include "EntryBytes.h"
#include "ShapeTestSupport.h"

namespace {

// Sends rays and points at a pyramid with its base at y = -0.5 and its apex at y = 0.5, and at a
// light of the same shape, and compares the answers with values worked out by hand. The ray tables
// build a fresh object for each case, so hits left from one case cannot reach the next. The light
// tests go on to the lit region, to the base that an infinite light loses for render rays, and to
// a stored entry written by one object and read by another. There the fall-offs are set before
// each key, because a key takes the value of that moment.
constexpr double kPyramidNone = CLocalHit::kNone;
// The inside test below puts the side at x = 0.25 for y = 0, so kA / kB is about 0.5. Taking the
// ratio instead of a plain 0.25 keeps the expected distances in step with the rounded slopes.
constexpr double kEdge = 0.5 * CUnitPyramid::kA / CUnitPyramid::kB;  // a side crossing at height 0

std::unique_ptr<C3dObject> MakePyramid(bool light) {
  return std::unique_ptr<C3dObject>(light ? C3dPyrLightType::Create() : C3dPyramid::Create());
}

// Distances follow from the start point: from y = -3 the base is 2.5 away, and from x = -2 the
// left side is 2 - 0.25 = 1.75 away. On a side, u runs across the face at the height of the hit:
// at height 0 the face is 0.5 wide, so x = 0.1 gives 0.1 / 0.5 + 0.5 = 0.7.
TEST(Pyramid, FirstHitsOfTheEdgeCases) {
  const struct {
    const char* what;
    C3dVector o, d;
    double tMin;
    bool found;
    double t;
    C3dVector point, normal;
    double u, v;
  } cases[] = {
      // clang-format off
      {"straight up into the base", {0, -3, 0}, {0, 1, 0}, 0, true, 2.5, {0, -0.5, 0}, {0, 1, 0}, 0.5, 0.5},
      {"along +x at height 0: face 2", {-2, 0, 0}, {1, 0, 0}, 0, true, 2 - kEdge, {-kEdge, 0, 0}, {-CUnitPyramid::kB, CUnitPyramid::kA, 0}, 0.5, 0.5},
      {"along -z: face 3", {0.1, 0, 2}, {0, 0, -1}, 0, true, 2 - kEdge, {0.1, 0, kEdge}, {0, CUnitPyramid::kA, CUnitPyramid::kB}, 0.1 / 0.5 + 0.5, 0.5},
      {"|d.y| at 1e-6 misses the base", {0.2, -3, 0.2}, {0, 1e-6, 1}, 0, false, 0, {}, {}, 0, 0},
      {"from inside: the exit", {0, 0, 0}, {1, 0, 0}, 0, true, kEdge, {kEdge, 0, 0}, {CUnitPyramid::kB, CUnitPyramid::kA, 0}, 0.5, 0.5},
      {"past the apex", {0, 0.6, -2}, {0, 0, 1}, 0, false, 0, {}, {}, 0, 0},
      {"base corner on the edge counts", {0.5, -3, 0.5}, {0, 1, 0}, 0, true, 2.5, {0.5, -0.5, 0.5}, {0, 1, 0}, 1, 1},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pyramid = MakePyramid(false);
    CRenderStats stats;
    CRay ray(c.o, c.d, c.tMin, kPyramidNone);
    ray.stats = &stats;
    ASSERT_EQ(pyramid->FirstHit(ray), c.found);
    // One call counts as either a hit or a miss, so the two counters add up to 1 in both outcomes.
    EXPECT_EQ(stats.firstHitHits + stats.firstHitMisses, 1u);
    if (!c.found) continue;
    EXPECT_NEAR(ray.hitT, c.t, 1e-9);
    EXPECT_TRUE(VectorNear(ray.objectHitPoint, c.point, 1e-9));
    // A tolerance of 0 demands the very constants kA and kB in the normal, not a newly computed
    // slope.
    EXPECT_TRUE(VectorNear(ray.objectNormal, c.normal, 0));
    EXPECT_NEAR(ray.u, c.u, 1e-9);
    EXPECT_NEAR(ray.v, c.v, 1e-9);
    EXPECT_EQ(ray.hitPart, nullptr);
  }
}

TEST(Pyramid, AnEdgeGoesToTheFaceTestedFirst) {
  // Down the edge between face 1 (facing -z) and face 2 (facing -x), from outside.
  auto pyramid = MakePyramid(false);
  // With y = 0 this gives h = 0.25, the half width at that height. The ray starts at (-1.25, 0,
  // -1.25) and reaches both sides at t = 1, a tie that only the order of the face tests can
  // settle.
  const double y = 0.0, h = 0.5 * (0.5 - y) * CUnitPyramid::kA / CUnitPyramid::kB * 2.0;
  CRay ray(C3dVector(-h - 1, y, -h - 1), C3dVector(1, 0, 1), 0.0, kPyramidNone);
  ASSERT_TRUE(pyramid->FirstHit(ray));
  EXPECT_TRUE(VectorNear(ray.objectNormal, {0, CUnitPyramid::kA, -CUnitPyramid::kB}, 0))
      << "face 1, not face 2";
}

// The inner case shows that crossings behind the start count too: from the centre along -x the
// list is -0.25, then 0.25.
TEST(Pyramid, AllHitsPairsInAscendingOrderWithoutInterval) {
  const struct {
    const char* what;
    C3dVector o, d;
    std::vector<double> t;
  } cases[] = {
      {"across: face 2 then face 4", {-2, 0, 0}, {1, 0, 0}, {2 - kEdge, 2 + kEdge}},
      {"from inside: the face behind first", {0, 0, 0}, {-1, 0, 0}, {-kEdge, kEdge}},
      {"up through base and apex region", {0, -3, 0}, {0, 1, 0}, {2.5, 3.5}},
      {"a miss adds nothing", {3, 3, 3}, {0, 1, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pyramid = MakePyramid(false);
    // The interval 100 to 200 holds none of the expected distances, so a version of AllHits that
    // respected it would find nothing here.
    CRay ray(c.o, c.d, 100.0, 200.0);
    // The result is true for the missing line as well; only the number of hits tells a miss.
    EXPECT_TRUE(pyramid->AllHits(ray, false));
    ASSERT_EQ(pyramid->Hits().Count(), c.t.size());
    for (uint32_t i = 0; i < pyramid->Hits().Count(); ++i) {
      EXPECT_NEAR(pyramid->Hits()[i].distance, c.t[i], 1e-9);
      EXPECT_EQ(pyramid->Hits()[i].realSurface, 1);
    }
  }
}

// Points on a surface are outside: x = 0.25 at height 0 fails while 0.2499 passes, and the base
// plane and the apex fail too.
TEST(Pyramid, InsideIsStrict) {
  const struct {
    C3dVector p;
    bool inside;
  } cases[] = {
      {{0, 0, 0}, true},    {{0, -0.5, 0}, false},      {{0.2499, 0, 0}, true}, {{0.25, 0, 0}, false},
      {{0, 0.5, 0}, false}, {{0.4, -0.45, -0.4}, true}, {{0, 0, -0.25}, false}, {{0, -0.6, 0}, false},
  };
  auto pyramid = MakePyramid(false);
  for (const auto& c : cases)
    EXPECT_EQ(pyramid->IsInside(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(Pyramid, CrossingParityMatchesInside) {
  // Seeding once fixes the lines of both rounds; the light goes on where the pyramid's sequence
  // stopped.
  QSrand(9);
  for (bool light : {false, true}) {
    auto pyramid = MakePyramid(light);
    C3dMatrix turn, m;
    C3dMatrix::AxisRotation(C3dVector(0.2, 1, 0.4), 0.5, turn);
    m.SetIdentity();
    // The uneven scale comes before the turn, so the lines must be carried into the object's space
    // correctly for crossings and inside test to agree.
    m.Scale(2, 1, 1.5);
    m *= turn;
    pyramid->Transform().SetLocalMatrix(m);
    // The helper returns how many of the 500 lines crossed the shape. Asking for more than 100
    // keeps the test from passing on misses alone.
    EXPECT_GT(CheckObjectCrossingParity(*pyramid, 500, 1.5), 100) << light;
  }
}

TEST(Pyramid, BoundsAndPreviewShapes) {
  C3dMatrix m;
  m.SetIdentity();
  m.Scale(2, 4, 6);
  auto pyramid = MakePyramid(false);
  C3dBox box;
  pyramid->ComputeWorldBounds(box, m);
  // The half size of 0.5 on each axis, scaled by 2, 4 and 6, gives 1, 2 and 3.
  EXPECT_TRUE(VectorNear(box.min, {-1, -2, -3}, 0));
  EXPECT_TRUE(VectorNear(box.max, {1, 2, 3}, 0));
  auto light = MakePyramid(true);
  light->ComputeWorldBounds(box, m);
  // The line ends at y = -1 in the light's space, and the scale of 4 takes that to -4; the other
  // sides stay as for the pyramid.
  EXPECT_TRUE(VectorNear(box.min, {-1, -4, -3}, 0)) << "down to the end of the direction line";

  // The preview shape belongs to the class, not to one light, and is created before it is built.
  ASSERT_EQ(C3dPyrLightType::CreatePreviewMeshes(), 0);
  ASSERT_EQ(C3dPyrLightType::BuildPreviewMeshes(16, 8, 32), 0);
  const CPreviewMesh* mesh = C3dPyrLightType::PreviewMesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->Vertices().Count(), 7u);
  EXPECT_TRUE(VectorNear(mesh->Vertices()[4], {0, 0.5, 0}, 0)) << "the apex";
  EXPECT_TRUE(VectorNear(mesh->Vertices()[6], {0, -1, 0}, 0));
  ASSERT_EQ(mesh->Edges().Count(), 9u);
  // The last edge starts at vertex 5, after the four base corners and the apex, and is the
  // direction line.
  EXPECT_EQ(mesh->Edges()[8].first, 5u);
  EXPECT_EQ(C3dPyrLightType::DeletePreviewMeshes(), 0);
}

// ---- the square spotlight

std::unique_ptr<C3dPyrLightType> MakeSpot(float fx, float fz) {
  std::unique_ptr<C3dPyrLightType> light(static_cast<C3dPyrLightType*>(C3dPyrLightType::Create()));
  light->SetColor(CRGBColor(1.0f, 1.0f, 1.0f));
  light->SetIntensity(2.0);
  light->SetFalloffs(fx, fz);
  return light;
}

TEST(SquareSpotlight, LitRegionAndFallOffs) {
  const struct {
    const char* what;
    float fx, fz;
    C3dVector p;
    double intensity;
  } cases[] = {
      // clang-format off
      {"no fall-off: full up to the sides", 0, 0, {0.249, 0, 0.249}, 2.0},
      {"no fall-off: on the side plane still lit", 0, 0, {0.25, 0, 0}, 2.0},
      {"outside the side", 0, 0, {0.2501, 0, 0}, 0.0},
      {"both 1: halfway out on x gives three quarters", 1, 1, {0.125, 0, 0}, 1.5},
      {"x only: z does not matter", 2, 0, {0.125, 0, 0.2}, 2.0 * 0.75 * 0.75},
      {"far below the base, same ratios as near the apex", 1, 1, {50.125 / 2, -100, 0}, 2.0 * (1 - std::pow(50.125 / 100.5, 2))},
      {"above the apex", 0, 0, {0, 0.6, 0}, 0.0},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto light = MakeSpot(c.fx, c.fz);
    // The start values differ from what the light writes, so an untouched colour and an intensity
    // that was never set both show up.
    CRGBColor colour(0.25f, 0.25f, 0.25f);
    double intensity = -1.0;
    // The expected factor is 1 - (offset / half width)^2 for each axis, raised to that axis's
    // fall-off. At x = 0.125 the half width is 0.25, so the factor is 0.75 and 2.0 becomes 1.5.
    // The base does not bound the lit region, even for this finite light.
    light->Illuminate(nullptr, c.p, colour, intensity);
    EXPECT_NEAR(intensity, c.intensity, 1e-6);
    EXPECT_EQ(colour.r, c.intensity > 0.0 ? 1.0f : 0.25f) << "the colour is only written where lit";
  }
}

TEST(SquareSpotlight, InfiniteLightHasNoBaseForRenderRays) {
  auto light = MakeSpot(0, 0);
  light->SetRenderFlags(C3dLight::kRenderInfinite, true);
  EXPECT_TRUE(light->IsUnbounded());
  CRay up(C3dVector(0, -3, 0), C3dVector(0, 1, 0), 0.0, kPyramidNone);
  ASSERT_TRUE(light->FirstHit(up));
  EXPECT_NEAR(up.hitT, 3.5, 1e-9) << "no base: it enters at the apex";
  CRay pick(C3dVector(0, -3, 0), C3dVector(0, 1, 0), 0.0, kPyramidNone);
  pick.pick = 1;
  ASSERT_TRUE(light->FirstHit(pick));
  EXPECT_NEAR(pick.hitT, 2.5, 1e-9) << "a pick ray meets the drawn base";
  // A side far below the drawn base is still the light's.
  CRay across(C3dVector(-1000, -100, 0), C3dVector(1, 0, 0), 0.0, kPyramidNone);
  ASSERT_TRUE(light->FirstHit(across));
  // At y = -100 the apex is 100.5 above, so the half width is 50.25 and the side is met at 949.75.
  EXPECT_NEAR(across.hitT, 1000 - 50.25 * CUnitPyramid::kA / CUnitPyramid::kB * 2, 1e-6);
  // All crossings close the solid far below.
  CRay down(C3dVector(0, 3, 0), C3dVector(0, -1, 0), 0.0, kPyramidNone);
  ASSERT_TRUE(light->AllHits(down, true));
  ASSERT_EQ(light->Hits().Count(), 2u);
  // The far base lies a million units down, at y = -1000000, which is 1000003 from the start at y
  // = 3.
  EXPECT_NEAR(light->Hits()[1].distance, 1000003.0, 1e-6);
  const struct {
    C3dVector p;
    bool inside;
  } inside[] = {{{0, -0.6, 0}, true}, {{0, -1000, 100}, true}, {{0, 0.5, 0}, false}, {{0.3, 0, 0}, false}};
  for (const auto& c : inside) EXPECT_EQ(light->IsInside(c.p), c.inside) << c.p.y;
  // Clearing the flag brings the base at y = -0.5 back, and with it the strict test on that plane.
  light->SetRenderFlags(C3dLight::kRenderInfinite, false);
  EXPECT_FALSE(light->IsInside(C3dVector(0, -0.6, 0)));
  EXPECT_FALSE(light->IsInside(C3dVector(0, -0.5, 0)));
}

TEST(SquareSpotlight, EntriesRoundTripInBothByteOrders) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "other byte order" : "this byte order");
    EntryDocument doc;
    auto written = MakeSpot(0.25f, 3.0f);
    written->SetId(ElementIds::Allocate());
    bool changed = false;
    for (double time : {0.0, 2.0}) {
      // The keys run from 0 to 2 for x and from 4 to 2 for z, so a track that served both would be
      // noticed.
      written->SetFalloffs(float(time), float(4 - time));
      ASSERT_EQ(written->SetKey(time, changed, C3dPyrLightType::kParamFalloffX), 0);
      ASSERT_EQ(written->SetKey(time, changed, C3dPyrLightType::kParamFalloffZ), 0);
    }
    ASSERT_EQ(written->WriteElement(&doc.env, &doc.buffer), 0);
    const CResRef key(written->GetClassName(), written->Id());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(doc.env.GetEntryBytes(key, bytes));
    ASSERT_EQ(bytes.size(), written->GetRecordSize());
    EXPECT_EQ(written->GetRecordSize() - C3dLight::kLightRecordSize - C3dObject::kObjectRecordSize,
              264u + 20u);
    if (swap) {
      // The five widths describe the light's own part, the 20 bytes counted above.
      bytes = SwappedEntry(bytes, true, {4, 4, 4, 4, 4});
      ASSERT_TRUE(doc.env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())));
    }
    std::unique_ptr<C3dPyrLightType> read(static_cast<C3dPyrLightType*>(C3dPyrLightType::Create()));
    CSubscriber buffer(CSuCreation(&doc.env, 0));
    ASSERT_EQ(read->ReadElement(&doc.env, &buffer, written->Id()), 0);
    // Before any evaluation the object holds the values last set before writing, 2 and 4 - 2 = 2.
    EXPECT_EQ(read->FalloffX(), 2.0f);
    EXPECT_EQ(read->FalloffZ(), 2.0f);
    ASSERT_EQ(read->Evaluate(0.5, changed, -1), 0);
    // A quarter of the way between the keys x is 0.25 * 2 = 0.5 and z is 4 - 0.25 * 2 = 3.5.
    EXPECT_EQ(read->FalloffX(), 0.5f);
    EXPECT_EQ(read->FalloffZ(), 3.5f) << "the z fall-off has its own track";
  }
}

}  // namespace
