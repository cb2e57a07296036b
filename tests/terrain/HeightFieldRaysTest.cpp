// The height field's ray questions: the nearest hit in world space against brute force, the
// pending-hit protocol, caps and walls, every crossing against the inside test, and the stale grid.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CSpoolMem.h"
#include "scene/CDocumentModel.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainTestSupport.h"

using namespace terraintest;

namespace {

// Fires rays at height fields that are scaled, turned and moved, and compares the hits with a walk
// over the raw samples, with expected heights and normals, or with the inside test. The tests work
// in sample space, where x and z are sample indices and y is the 16-bit height, and World and
// WorldRay carry this into world space. Ray parameters are the same in both spaces, so distances
// compare directly. Make comes first, since World reads the field and its side, and `samples` has
// to follow the map whenever a brute-force walk is to be compared with it.
constexpr double kFar = 1e30;

class HeightFieldRays : public ::testing::Test {
 protected:
  // A terrain of the samples with the local placement given (scale, turn, move).
  void Make(int32_t n, const std::vector<uint16_t>& s, bool symmetric = false) {
    samples = s;
    side = n;
    field.reset(static_cast<C3dHeightField*>(symmetric ? C3dHeightField::CreateSymmetric()
                                                       : C3dHeightField::CreatePlain()));
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2)), 0);
    field->HeightMap().SetGridSize(n);
    ASSERT_EQ(field->HeightMapChanged(0), 0);
    C3dMatrix local;
    local.SetIdentity();
    local.Scale(10.0, 4.0, 10.0).RotateY(0.3).Translate(1.0, 2.0, 3.0);
    // Comes after HeightMapChanged, which sets a scale of its own to suit the side.
    field->Transform().SetLocalMatrix(local);
  }
  // A sample-space point in world space.
  C3dVector World(const C3dVector& p) {
    // The same centring as the field's: the side is halved as an integer, so 9 gives 4, and only a
    // plain field is shifted down by half its range. With side 16 the sample point (5.5, 60000,
    // 6.5) becomes (-2.5, 27232.5, -1.5) in object space.
    const double h = side / 2, offset = field->IsSymmetric() ? 0.0 : 32767.5;
    C3dVector out;
    field->Transform().WorldMatrix().TransformPoint(C3dVector(p.x - h, p.y - offset, p.z - h), out);
    return out;
  }
  // The direction is the difference of two transformed points, so the move cancels out and the
  // length is kept: t = 1 is the world image of o + d. Normalising it would break each comparison
  // of t with the brute-force walk.
  CRay WorldRay(const C3dVector& o, const C3dVector& d, double tMin = 0.0, double tMax = kFar) {
    const C3dVector wo = World(o);
    CRay ray(wo, World(o + d) - wo, tMin, tMax);
    // The rays of a test count into one set of statistics, so expected counts run on from call to
    // call.
    ray.stats = &stats;
    return ray;
  }
  // Writes straight into the map's block under a temporary hold. Neither the field nor `samples`
  // is told, so no HeightMapChanged follows and the reference copy keeps the old value.
  void SetSample(int32_t x, int32_t z, uint16_t value) {
    CHolder hold(field->HeightMap().Block(), true);
    reinterpret_cast<uint16_t*>(field->HeightMap().Block()->Data())[x + z * side] = value;
  }

  // Forty rays from above at the map's upper part (heights 30000 up) find what a brute-force walk
  // over the samples finds.
  void ExpectHighRaysMatchBruteForce(int32_t n, uint32_t seed) {
    QSrand(seed);
    for (int r = 0; r < 40; ++r) {
      const C3dVector target(RandomIn(0, n - 1), RandomIn(30000, 65535), RandomIn(0, n - 1));
      const C3dVector o(RandomIn(-n, 2.0 * n), RandomIn(70000, 120000), RandomIn(-n, 2.0 * n));
      CRay ray = WorldRay(o, target - o);
      // The limits -1 and 65536 lie outside the 16-bit range, so the walk cuts nothing off, just
      // like the field's default clip heights.
      const BruteHit brute = BruteForce(samples, n, o, target - o, 0.0, kFar, false, -1, 65536);
      ASSERT_EQ(field->FirstHit(ray), brute.found) << r;
      if (brute.found) {
        EXPECT_NEAR(ray.hitT, brute.t, 1e-9);
      }
    }
  }

  CAppl appl;
  std::unique_ptr<C3dHeightField> field;
  std::vector<uint16_t> samples;
  int32_t side = 0;
  CRenderStats stats;
};

TEST_F(HeightFieldRays, NearestHitInWorldSpaceMatchesBruteForce) {
  // From a single cell at side 2, over odd sides where the halving truncates, to a side just above
  // 128.
  for (const int32_t n : {2, 9, 33, 64, 130}) {
    for (const bool smooth : {true, false}) {
      Make(n, MakeTerrain(n, 40 + uint32_t(n)));
      field->SetSmoothNormals(smooth);
      // Seeded by the side alone, so both normal modes get the same sixty rays on the same
      // terrain.
      QSrand(uint32_t(n));
      int hits = 0;
      for (int r = 0; r < 60; ++r) {
        const C3dVector target(RandomIn(0, n - 1), RandomIn(0, 65535), RandomIn(0, n - 1));
        const C3dVector o(RandomIn(-n, 2.0 * n), RandomIn(-30000, 120000), RandomIn(-n, 2.0 * n));
        const C3dVector d = target - o;
        CRay ray = WorldRay(o, d);
        const bool found = field->FirstHit(ray);
        // The last two arguments are the field's default clip fractions as sample heights, about
        // -0.66 and 65535.66.
        const BruteHit brute =
            BruteForce(samples, n, o, d, 0.0, kFar, false, -0.00001 * 65535, 1.00001 * 65535);
        SCOPED_TRACE(::testing::Message() << "side " << n << " ray " << r);
        ASSERT_EQ(found, brute.found);
        if (!found) {
          EXPECT_EQ(field->LastTestedRay(), ray.serial) << "a miss is remembered";
          continue;
        }
        ++hits;
        // Relative for t above 1 and absolute below, so that long rays are not held to more digits
        // than they have.
        EXPECT_NEAR(ray.hitT, brute.t, 1e-9 * std::max(1.0, brute.t));
        EXPECT_EQ(ray.hitObject, field.get());
        const C3dVector world = World(o + d * brute.t);
        EXPECT_NEAR(ray.hitPoint.x, world.x, 1e-6);
        EXPECT_NEAR(ray.hitPoint.z, world.z, 1e-6);
        // The texture coordinates divide by the side, not by the side less one: with 16 samples
        // the last one, index 15, gets 0.9375.
        EXPECT_NEAR(ray.u, (o.x + brute.t * d.x) / n, 1e-9);
        EXPECT_NEAR(ray.v, (o.z + brute.t * d.z) / n, 1e-9);
        EXPECT_NEAR(ray.normal.x * ray.normal.x + ray.normal.y * ray.normal.y + ray.normal.z * ray.normal.z,
                    1.0, 1e-12);
        if (!smooth) {
          EXPECT_EQ(ray.shadingNormal.x, ray.normal.x);
          EXPECT_EQ(ray.shadingNormal.y, ray.normal.y);
          EXPECT_EQ(ray.shadingNormal.z, ray.normal.z);
        }
      }
      // Without this, a terrain that every ray misses would pass on agreeing misses alone.
      EXPECT_GT(hits, 10) << n;
    }
  }
}

TEST_F(HeightFieldRays, PendingHitIsKeptUnderTheRaySerial) {
  const int32_t n = 16;
  Make(n, std::vector<uint16_t>(size_t(n * n), 30000));
  // Straight down onto the flat surface: the hit lies at t = 1 along this ray.
  const C3dVector o(5.5, 60000.0, 6.5), d(0.0, -30000.0, 0.0);
  CRay ray = WorldRay(o, d);
  ray.tMax = 0.5;  // the accelerator's first segment ends before it
  EXPECT_FALSE(field->FirstHit(ray));
  EXPECT_NEAR(ray.limit, 1.0, 1e-12) << "the bound is lowered to the kept hit";
  EXPECT_EQ(stats.firstHitMisses, 1u);
  EXPECT_NE(field->LastTestedRay(), ray.serial) << "not a miss of the object";

  // These are two corners of the cell under the ray. A fresh test would meet the raised surface
  // near height 47500, at t = 12500 / 30000 or about 0.42, so the answers below show that the kept
  // hit at t = 1 is used.
  SetSample(5, 6, 65000);  // a change now is not seen: the same ray is answered from the cache
  SetSample(6, 6, 65000);
  ray.tMin = 0.5;
  ray.tMax = 0.9;
  EXPECT_FALSE(field->FirstHit(ray)) << "a segment that ends before the hit";
  EXPECT_EQ(stats.firstHitMisses, 2u);
  // This segment contains t = 1, so the kept hit is handed out now and counted as the only hit,
  // after two counted misses.
  ray.tMin = 0.9;
  ray.tMax = 2.0;
  ASSERT_TRUE(field->FirstHit(ray));
  EXPECT_DOUBLE_EQ(ray.hitT, 1.0);
  EXPECT_EQ(stats.firstHitHits, 1u);

  // A hit exactly at the segment's end is kept too (the distance learnt from a twin ray).
  CRay probe = WorldRay(C3dVector(2.5, 60000.0, 2.5), d);
  ASSERT_TRUE(field->FirstHit(probe));
  CRay other = WorldRay(C3dVector(2.5, 60000.0, 2.5), d);
  // The end of a segment is exclusive: a hit at t equal to tMax is not reported but kept for the
  // next segment. That one starts 1e-9 earlier, so the check does not depend on whether tMin
  // itself is included.
  other.tMax = probe.hitT;
  EXPECT_FALSE(field->FirstHit(other));
  other.tMin = probe.hitT - 1e-9;
  other.tMax = 1.5;
  EXPECT_TRUE(field->FirstHit(other));
  EXPECT_EQ(other.hitT, probe.hitT);

  // Leads away from the terrain, so there is no hit to keep and the serial is recorded as a miss
  // of the whole object, unlike the short segment above.
  CRay away = WorldRay(C3dVector(-50, 60000, -50), C3dVector(-1, 0, 0));
  EXPECT_FALSE(field->FirstHit(away));
  EXPECT_EQ(field->LastTestedRay(), away.serial);
}

TEST_F(HeightFieldRays, CapsAndWallsCloseTheSolidBody) {
  const int32_t n = 16;
  std::vector<uint16_t> s(size_t(n * n), 20000);
  // The clip at 0.5 lies at sample height 32767.5, so the ground at 20000 stays and the surface
  // over samples 4 to 7 is cut away, leaving an opening for the top cap.
  for (int32_t z = 4; z < 8; ++z)
    for (int32_t x = 4; x < 8; ++x) s[size_t(x + z * n)] = 60000;  // a block above the top clip height
  const double h = n / 2;
  // Expected heights are sample heights less 32767.5: the low ground at 20000 gives -12767.5, and
  // a wall met at 10000 gives -22767.5. A normal left at zero is not compared.
  const struct {
    const char* what;
    uint32_t sides;
    C3dVector o, d;
    bool found;
    double y;          // expected object-space hit height (when found)
    C3dVector normal;  // object space
  } cases[] = {
      // clang-format off
      {"cut open: nothing above the clip height", 0, C3dVector(5.5, 65000, 5.5), C3dVector(0, -1, 0), false, 0, {}},
      {"top cap just below the clip height", C3dHeightField::kTopCap, C3dVector(5.5, 65000, 5.5), C3dVector(0, -1, 0),
       // clang-format on
       true, 0.5 * 65535 - 32767.5 - 1e-7, C3dVector(0, 1, 0)},
      {"the top cap does not cover the low ground",
       C3dHeightField::kTopCap,
       C3dVector(12.5, 65000, 12.5),
       C3dVector(0, -1, 0),
       true,
       20000 - 32767.5,
       {}},
      {"left wall", C3dHeightField::kWallLeft, C3dVector(-10, 10000, 3.5), C3dVector(1, 0, 0), true,
       10000 - 32767.5, C3dVector(-1, 0, 0)},
      // clang-format off
      {"back wall seen from behind", C3dHeightField::kWallBack, C3dVector(3.5, 10000, 40), C3dVector(0, 0, -1), true,
       // clang-format on
       10000 - 32767.5, C3dVector(0, 0, 1)},
      // clang-format off
      {"bottom cap from below", C3dHeightField::kBottomCap, C3dVector(3.5, -5000, 3.5), C3dVector(0, 1, 0), true,
       // clang-format on
       -32767.5 + 1e-7, C3dVector(0, -1, 0)},  // the clip height 0 (clamped)
  };
  for (const auto& c : cases) {
    // A new field for each case, so no solid sides or clip heights carry over from the one before.
    Make(n, s);
    field->SetClip(0.0 - 0.00001, 0.5);
    field->SetSolidSides(c.sides);
    field->SetSmoothNormals(false);
    CRay ray = WorldRay(c.o, c.d);
    const bool found = field->FirstHit(ray);
    ASSERT_EQ(found, c.found) << c.what;
    if (!found) continue;
    EXPECT_NEAR(ray.objectHitPoint.y, c.y, 1e-6) << c.what;
    if (c.normal.x != 0 || c.normal.y != 0 || c.normal.z != 0) {
      EXPECT_DOUBLE_EQ(ray.objectNormal.x, c.normal.x) << c.what;
      EXPECT_DOUBLE_EQ(ray.objectNormal.y, c.normal.y) << c.what;
      EXPECT_DOUBLE_EQ(ray.objectNormal.z, c.normal.z) << c.what;
    }
    // Sixteen samples reach from object x = -8 to 7, one short of +8, and walls and caps must not
    // extend past the last sample.
    EXPECT_GE(ray.objectHitPoint.x, -h);
    EXPECT_LE(ray.objectHitPoint.x, h - 1);
  }
}

TEST_F(HeightFieldRays, EveryCrossingAlternatesInsideAndOutside) {
  for (const bool symmetric : {false, true}) {
    for (const int32_t n : {7, 32, 45}) {
      // Samples away from the clip heights, so the boolean caps 10 units outside them do not
      // come near the surface.
      Make(n, MakeTerrain(n, 77 + uint32_t(n), 2000, 60000), symmetric);
      // Only a closed body has an inside that the parity of the crossings can be checked against.
      field->SetSolidSides(C3dHeightField::kAllSides);
      // The mirror image of height s then lies at 0.01 x 131070 - s, or 1310.7 - s. Samples from
      // 2000 to 60000 give images from -689.3 down to -58689.3, so surface and image stay apart,
      // and the base of -60000 lets the rays aim at both.
      if (symmetric) field->SetClip(0.01, 1.00001);
      QSrand(99);
      int checked = 0;
      for (int r = 0; r < 80; ++r) {
        const double base = symmetric ? -60000 : 0;
        const C3dVector o(RandomIn(-n, 2.0 * n), RandomIn(base - 80000, 150000), RandomIn(-n, 2.0 * n));
        const C3dVector target(RandomIn(0, n - 1), RandomIn(base, 65535), RandomIn(0, n - 1));
        CRay ray = WorldRay(o, target - o);
        // The hits land in an array that the field owns; it is emptied here so that count and
        // order belong to this ray alone.
        field->Hits().Clear();
        ASSERT_TRUE(field->AllHits(ray, true));
        const CHitArray& hits = field->Hits();
        SCOPED_TRACE(::testing::Message()
                     << (symmetric ? "symmetric" : "plain") << " side " << n << " ray " << r);
        ASSERT_EQ(hits.Count() % 2, 0u) << "a closed body is entered as often as it is left";
        for (uint32_t i = 1; i < hits.Count(); ++i) ASSERT_LE(hits[i - 1].distance, hits[i].distance);
        auto inside = [&](double t) { return field->IsInside(ray.origin + ray.direction * t); };
        if (hits.Count() == 0) continue;
        EXPECT_FALSE(inside(hits[0].distance - 1e-3));
        // The middle of each gap is tested: between hits 0 and 1 it must be inside, between 1 and
        // 2 outside, between 2 and 3 inside again. Hits closer than 1e-9 are passed over, as
        // rounding could put their middle on either side.
        for (uint32_t i = 0; i + 1 < hits.Count(); ++i) {
          if (hits[i + 1].distance - hits[i].distance < 1e-9) continue;
          EXPECT_EQ(inside(0.5 * (hits[i].distance + hits[i + 1].distance)), i % 2 == 0) << "between " << i;
          ++checked;
        }
      }
      // Makes sure that enough gaps were really tested, since rays without hits add nothing.
      EXPECT_GT(checked, 40);
    }
  }
}

TEST_F(HeightFieldRays, AllHitsOfAMissAndInsideOfAnOpenTerrain) {
  Make(16, MakeTerrain(16, 5));
  CRay miss = WorldRay(C3dVector(-40, 1000, -40), C3dVector(-1, 0.1, 0));
  // The result does not say whether something was hit: a miss answers true and leaves the array
  // empty.
  EXPECT_TRUE(field->AllHits(miss, true));
  EXPECT_EQ(field->Hits().Count(), 0u);
  EXPECT_FALSE(field->IsInside(World(C3dVector(5, 0, 5)))) << "no solid side: no inside";
  // The same point as before, at height 0 under the surface: a single solid side is enough to give
  // the terrain an inside.
  field->SetSolidSides(C3dHeightField::kBottomCap);
  EXPECT_TRUE(field->IsInside(World(C3dVector(5, 0, 5))));
}

TEST_F(HeightFieldRays, StaleGridIsNeverTrusted) {
  const int32_t n = 64;
  Make(n, MakeTerrain(n, 3));
  // The animation mode is static and would outlast the test. The destructor puts it back even when
  // a failed ASSERT leaves the body early.
  struct Playing {
    Playing() { CDocumentModel::SetAnimationMode(1); }
    ~Playing() { CDocumentModel::SetAnimationMode(0); }
  };
  // Held by pointer so that playback can end in the middle of the test, before PrepareGrid is
  // asked to rebuild.
  auto playing = std::make_unique<Playing>();
  // A new map of the same side arrives while the document plays: the rebuild waits.
  const std::vector<uint16_t> next = MakeTerrain(n, 4, 30000, 65535);
  ASSERT_EQ(field->HeightMap().SetBytes(next.data(), uint32_t(next.size() * 2)), 0);
  field->HeightMap().SetGridSize(n);
  ASSERT_EQ(field->HeightMapChanged(n), 0);
  EXPECT_TRUE(field->GridIsStale());
  // The walk has to read the new map too. A field still guided by the old terrain's heights could
  // pass over hits that the walk finds.
  samples = next;
  ExpectHighRaysMatchBruteForce(n, 8);
  playing.reset();
  ASSERT_EQ(field->PrepareGrid(), 0);
  EXPECT_FALSE(field->GridIsStale());
}

}  // namespace

namespace {

TEST_F(HeightFieldRays, HoldsBalanceInsideAndOutsideARender) {
  // Inside a render the tests take no hold of their own (workers side by side would all count on
  // the map's one hold word); reads that hold the map by themselves, and tests outside a render,
  // still balance theirs.
  Make(33, MakeTerrain(33, 7));
  std::vector<uint32_t> colours(C3dHeightField::kGradientBytes / 4);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = uint32_t(i * 0x010203u);
  ASSERT_EQ(field->SetGradient(colours.data()), 0);
  CSpoolMem* block = field->HeightMap().Block();
  ASSERT_NE(block, nullptr);
  C3dObject& object = *field;
  ASSERT_TRUE(object.HoldForRender());
  ASSERT_TRUE(object.HoldForRender());  // the anti-aliasing pass inside the progressive one
  // Holds are counted, not just flagged: two nested calls give 2, and each needs its own release.
  const int32_t held = block->HoldCount();
  EXPECT_EQ(held, 2);
  CSpoolMem* gradient = field->Gradient().Block();
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->HoldCount(), 2) << "the gradient, which shading reads for every hit";
  // Read under the render's holds and compared at the end with a read after their release; the
  // colour must not depend on who holds the block.
  const uint32_t colour = field->GradientColor(0.5);
  EXPECT_EQ(gradient->HoldCount(), 2);
  int hits = 0;
  for (int r = 0; r < 20; ++r) {
    // Falling from 200000 to 0, the ray drifts at most 0.2 in x and 0.4 in z. It is not exactly
    // vertical, yet stays over the cell it starts above.
    CRay ray = WorldRay(C3dVector(r + 0.5, 200000, 5.5), C3dVector(1e-6, -1, 2e-6));
    hits += field->FirstHit(ray);
    EXPECT_EQ(block->HoldCount(), held) << r;
  }
  EXPECT_GT(hits, 0);
  uint16_t sample = 0;
  EXPECT_EQ(field->GetSample(3, 4, sample), 0);
  // Samples lie row by row along x, so (3, 4) with side 33 is index 135.
  EXPECT_EQ(sample, samples[3 + 4 * 33]);
  EXPECT_EQ(block->HoldCount(), held);
  object.ReleaseAfterRender();
  object.ReleaseAfterRender();
  EXPECT_EQ(block->HoldCount(), 0);
  EXPECT_EQ(gradient->HoldCount(), 0);
  EXPECT_EQ(field->GradientColor(0.5), colour);
  EXPECT_EQ(gradient->HoldCount(), 0);
  CRay ray = WorldRay(C3dVector(5.5, 200000, 5.5), C3dVector(1e-6, -1, 2e-6));
  EXPECT_TRUE(field->FirstHit(ray));
  EXPECT_EQ(field->GetSample(3, 4, sample), 0);
  EXPECT_EQ(block->HoldCount(), 0);
}

}  // namespace

namespace {

TEST_F(HeightFieldRays, ARenderRebuildsAGridLeftStaleByPlayback) {
  const int32_t n = 64;
  Make(n, MakeTerrain(n, 3));
  CDocumentModel::SetAnimationMode(1);
  const std::vector<uint16_t> next = MakeTerrain(n, 4, 30000, 65535);
  ASSERT_EQ(field->HeightMap().SetBytes(next.data(), uint32_t(next.size() * 2)), 0);
  field->HeightMap().SetGridSize(n);
  // Kept and checked only once the mode is back at 0, so a failure of this call does not leave the
  // document playing for later tests.
  const int32_t changed = field->HeightMapChanged(n);
  CDocumentModel::SetAnimationMode(0);
  ASSERT_EQ(changed, 0);
  ASSERT_TRUE(field->GridIsStale());
  // Playback has stopped; the render's hold comes before any ray.
  C3dObject& object = *field;
  ASSERT_TRUE(object.HoldForRender());
  EXPECT_FALSE(field->GridIsStale()) << "the render would walk the map cell by cell";
  samples = next;
  // Runs while the render's hold is still in place, so the rays meet the grid that the hold has
  // just rebuilt.
  ExpectHighRaysMatchBruteForce(n, 9);
  object.ReleaseAfterRender();
}

}  // namespace
