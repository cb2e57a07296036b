// Whole-map operations of the height field: resolution, creation, copies and swaps for the
// editor's undo, grid rebuilds, resampling with the world size kept, region copies and the
// previous format's height map.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "quorl/CAppl.h"
#include "terrain/HeightMapTestSupport.h"
#include "terrain/TerrainGridOps.h"
#include "terrain/TerrainTestSupport.h"

using namespace terraintest;

namespace {

// Each test gives fields known maps, runs one whole-map operation and reads back the samples,
// side, box, scale and state of the ray grid. Successful operations return 0 or true; refused ones
// return another code or false, and the tests then check that the old map is still there. Two
// things are followed throughout: whether a map's memory block is shared or private, and whether
// the grid's levels still match the map. A stale grid must go on answering rays correctly, just
// without its levels.
class HeightMapCopies : public ::testing::Test {
 protected:
  // Constructed before the test body and destroyed after it, so it outlives the fields the tests
  // hold as locals.
  CAppl appl;
};

// The world point where a vertical ray down through object (x, z) meets the terrain; NaN on a
// miss.
double DropHeight(C3dHeightField& field, double x, double z) {
  // Both ends go through the world matrix, so the ray follows the object's own vertical whatever
  // its transform. The lower point is at t = 1, but the limit of 1e30 lets the ray run on past it.
  C3dVector top, bottom;
  field.Transform().WorldMatrix().TransformPoint(C3dVector(x, 40000.0, z), top);
  field.Transform().WorldMatrix().TransformPoint(C3dVector(x, -40000.0, z), bottom);
  CRay ray(top, bottom - top, 0.0, 1e30);
  // NaN equals nothing, itself included, so a miss cannot pass for a height in a comparison.
  if (!field.FirstHit(ray)) return std::nan("");
  return ray.hitPoint.y;
}

TEST_F(HeightMapCopies, SetResolutionAndCreate) {
  auto field = MakeField();
  const std::vector<uint16_t> map = MakeTerrain(32, 3);
  GiveMap(*field, 32, map);
  // The block's address is kept because equal samples alone would not reveal a needless
  // reallocation.
  CSpoolMem* before = field->HeightMap().Block();
  EXPECT_EQ(field->SetResolution(32), 0);
  EXPECT_EQ(field->HeightMap().Block(), before) << "the same side changes nothing";
  EXPECT_EQ(MapSamples(*field), map);
  // Sides that are too small, negative or too large give code 16, and the checks below make sure
  // the map was not touched before the refusal.
  for (const int32_t bad : {1, 0, -4, 10001}) {
    EXPECT_EQ(field->SetResolution(bad), 16) << bad;
    EXPECT_EQ(field->Side(), 32);
    EXPECT_EQ(MapSamples(*field), map);
  }
  ASSERT_EQ(field->SetResolution(33), 0);
  EXPECT_EQ(field->Side(), 33);
  // Two bytes per sample: 33 x 33 x 2 = 2178.
  EXPECT_EQ(field->HeightMap().Block()->Length(), 33u * 33u * 2u);
  EXPECT_TRUE(field->GridIsStale()) << "the old levels do not describe the new map";
  EXPECT_EQ(field->Grid().Side(), 33);

  C3dHeightField* made = nullptr;
  ASSERT_EQ(C3dHeightField::Create(made, 64), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Side(), 64);
  EXPECT_EQ(made->BooleanFaces(), 63u) << "defaults set";
  delete made;
  // The pointer still holds the address just deleted, so a failing Create has to overwrite it with
  // null rather than leave it alone.
  EXPECT_EQ(C3dHeightField::Create(made, 1), 16);
  EXPECT_EQ(made, nullptr);
}

TEST_F(HeightMapCopies, CopyFromTakesAPrivateMapAndTheSettings) {
  auto source = MakeField(true);
  GiveMap(*source, 64, MakeTerrain(64, 11));
  // The settings are moved away from their defaults, so a copy that forgot one of them would
  // differ from the source.
  source->SetClip(0.2, 0.8);
  source->SetSolidSides(C3dHeightField::kAllSides);
  source->SetBooleanFaces(3);
  source->SetSmoothNormals(false);
  source->SetSpareVector(C3dVector(4, 5, 6));
  C3dMatrix local;
  local.SetIdentity();
  local.Scale(2.0, 3.0, 4.0).Translate(1.0, 0.0, -1.0);
  source->Transform().SetLocalMatrix(local);
  for (const int32_t rebuild : {1, 0}) {
    auto copy = MakeField();
    // The copy starts with a map of another side, so CopyFrom has to replace an existing map and
    // not just fill an empty field.
    GiveMap(*copy, 16, MakeTerrain(16, 2));
    ASSERT_EQ(copy->CopyFrom(*source, rebuild), 0);
    EXPECT_NE(copy->HeightMap().Block(), source->HeightMap().Block());
    EXPECT_EQ(MapSamples(*copy), MapSamples(*source));
    EXPECT_EQ(copy->Side(), 64);
    EXPECT_TRUE(copy->IsSymmetric());
    EXPECT_DOUBLE_EQ(copy->ClipMin(), 0.2);
    EXPECT_DOUBLE_EQ(copy->ClipMax(), 0.8);
    EXPECT_EQ(copy->SolidSides(), 63u);
    EXPECT_EQ(copy->BooleanFaces(), 3u);
    EXPECT_FALSE(copy->SmoothNormals());
    EXPECT_DOUBLE_EQ(copy->SpareVector().y, 5.0);
    EXPECT_DOUBLE_EQ(copy->GetLocalBounds().max.y, 65535.01);
    EXPECT_DOUBLE_EQ(copy->Transform().LocalMatrix().m[1][1], 3.0);
    EXPECT_DOUBLE_EQ(copy->Transform().WorldMatrix().m[0][0], source->Transform().WorldMatrix().m[0][0]);
    // Only flag 1 builds the levels: side 64 then has three, of 16, 2 and 1 cells per side. With
    // flag 0 the copy has no levels and reports itself stale.
    EXPECT_EQ(copy->GridIsStale(), rebuild != 1);
    EXPECT_EQ(copy->Grid().LevelCount(), rebuild == 1 ? 3u : 0u);
  }
}

TEST_F(HeightMapCopies, SwapWithExchangesEverythingButTheVariantAndShift) {
  auto a = MakeField(false);
  auto b = MakeField(true);
  const std::vector<uint16_t> mapA = MakeTerrain(32, 5), mapB = MakeTerrain(64, 6);
  GiveMap(*a, 32, mapA);
  GiveMap(*b, 64, mapB);
  a->SetClip(0.1, 0.9);
  a->SetSolidSides(1);
  a->SetGradShift(3);
  const uint32_t colours[256] = {0x11223344};
  ASSERT_EQ(a->SetGradient(colours), 0);
  b->SetSpareVector(C3dVector(0, 0, 9));
  const C3dVector aScale = a->Transform().OriginParams().scale;
  const C3dVector bScale = b->Transform().OriginParams().scale;
  // The two flags belong to the two fields in turn: 1 rebuilds a's grid and 0 leaves b's stale, as
  // the checks further down show.
  ASSERT_EQ(a->SwapWith(*b, 1, 0), 0);
  EXPECT_EQ(a->Side(), 64);
  EXPECT_EQ(b->Side(), 32);
  EXPECT_EQ(MapSamples(*a), mapB);
  EXPECT_EQ(MapSamples(*b), mapA);
  EXPECT_DOUBLE_EQ(b->ClipMin(), 0.1);
  EXPECT_EQ(b->SolidSides(), 1u);
  EXPECT_EQ(a->SolidSides(), 0u);
  EXPECT_DOUBLE_EQ(a->SpareVector().z, 9.0);
  EXPECT_DOUBLE_EQ(a->GetLocalBounds().max.y, 65535.01) << "b's box";
  uint32_t out[256] = {};
  EXPECT_EQ(b->GetGradient(out), 0);
  EXPECT_EQ(out[0], 0x11223344u);
  // The gradient moved to b and b had none to give back, so a now reports code 6.
  EXPECT_EQ(a->GetGradient(out), 6);
  EXPECT_FALSE(a->IsSymmetric()) << "the variant stays";
  EXPECT_EQ(a->GradShift(), 3) << "the shift stays";
  // The scales are read through OriginParams, so both fields update them after the swap before
  // they are compared with the values saved earlier.
  a->Transform().UpdateOriginParams();
  b->Transform().UpdateOriginParams();
  EXPECT_DOUBLE_EQ(a->Transform().OriginParams().scale.x, bScale.x);
  EXPECT_DOUBLE_EQ(b->Transform().OriginParams().scale.x, aScale.x);
  EXPECT_FALSE(a->GridIsStale());
  EXPECT_EQ(a->Grid().Side(), 64);
  EXPECT_TRUE(b->GridIsStale()) << "not rebuilt: walked cell by cell until it is";
  // The unbuilt side still answers rays from its new map.
  auto fresh = MakeField(true);
  GiveMap(*fresh, 32, mapA);
  fresh->CopyFrom(*b, 1);
  for (const double x : {-10.3, 0.2, 7.7}) {
    const double got = DropHeight(*b, x, 3.1), want = DropHeight(*fresh, x, 3.1);
    // Checked first, so that a ray missing the terrain is reported as such and not as a difference
    // in height.
    ASSERT_FALSE(std::isnan(want));
    EXPECT_DOUBLE_EQ(got, want) << x;
  }
}

TEST_F(HeightMapCopies, RebuildGridBuildsOnlyForFlagOne) {
  auto field = MakeField();
  GiveMap(*field, 128, MakeTerrain(128, 8));
  // The new side leaves the levels of the 128 map out of date, which gives RebuildGrid something
  // to replace.
  ASSERT_EQ(field->SetResolution(256), 0);
  // Flag 0 still succeeds, but it leaves the grid with no levels at all.
  ASSERT_EQ(field->RebuildGrid(0, 0.0, 1.0), 0);
  EXPECT_EQ(field->Grid().LevelCount(), 0u);
  ASSERT_EQ(field->RebuildGrid(1, 0.25, 0.5), 0);
  EXPECT_EQ(field->Grid().LevelCount(), 3u);
  EXPECT_FALSE(field->GridIsStale());
  // The two fractions are scaled to sample units, so 0.25 and 0.5 give a slab from 16383.75 to
  // 32767.5.
  EXPECT_DOUBLE_EQ(field->Grid().SlabMin(), 0.25 * 65535.0);
  EXPECT_DOUBLE_EQ(field->Grid().SlabMax(), 0.5 * 65535.0);
}

TEST_F(HeightMapCopies, ResampleKeepsTheWorldSize) {
  const struct { int32_t from, to; } cases[] = {{128, 256}, {128, 37}, {17, 16}};
  for (const auto& c : cases) {
    auto field = MakeField();
    const std::vector<uint16_t> map = MapOf(c.from, [](int32_t x, int32_t z) { return 100 * x + 200 * z; });
    GiveMap(*field, c.from, map);
    // World width is scale times side. Going from 128 to 256 must therefore halve the scale, or
    // the terrain would double in size.
    const double width = field->Transform().OriginParams().scale.x * c.from;
    ASSERT_EQ(field->Resample(c.to), 0);
    EXPECT_EQ(field->Side(), c.to);
    EXPECT_DOUBLE_EQ(field->Transform().OriginParams().scale.x * c.to, width);
    EXPECT_DOUBLE_EQ(field->GetLocalBounds().max.x, c.to / 2 + 0.01);
    EXPECT_FALSE(field->GridIsStale());
    const std::vector<uint16_t> s = MapSamples(*field);
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), map.back()) << "the far corner stays";
    // A plane stays a plane.
    const int32_t j = c.to / 3, i = c.to / 2;
    // First and last samples map onto each other, so the factor uses side - 1. For 128 to 256 it
    // is 127 / 255, and the sample at j = 85, i = 128 should be about 4233.3 + 12749.8 = 16983.1;
    // the tolerance of 1 allows for the conversion to whole numbers.
    const double scale = double(c.from - 1) / (c.to - 1);
    EXPECT_NEAR(s[size_t(j + i * c.to)], 100 * j * scale + 200 * i * scale, 1.0);
  }
  auto field = MakeField();
  EXPECT_EQ(field->Resample(64), 6) << "no map";
  GiveMap(*field, 16, MakeTerrain(16, 1));
  EXPECT_EQ(field->Resample(1), 16);
  EXPECT_EQ(field->Side(), 16);
}

TEST_F(HeightMapCopies, CopyRegionToDrawsTheRegionAtTheDestinationSide) {
  const int32_t n = 32;
  // The largest value, 31 x 1000 + 31 x 10 = 31310, fits a 16-bit sample. The different slopes
  // make swapped rows and columns visible.
  const std::vector<uint16_t> ramp = MapOf(n, [](int32_t x, int32_t z) { return 1000 * x + 10 * z; });
  auto source = MakeField();
  GiveMap(*source, n, ramp);
  struct Case {
    TerrainRegion region;
    bool whole;
    int32_t destinationSide;
  } cases[] = {
      {{}, true, n},               // the whole map, same side: an exact copy
      {{4, 8, 0, 24}, false, 16},  // a 16 x 16 region from row 4, column 8: exact
      {{0, 0, 0, 8}, false, 15},   // enlarged, 8.8 fixed point
      {{2, 3, 0, 31}, false, 8},   // reduced
  };
  for (const Case& c : cases) {
    auto destination = MakeField();
    GiveMap(*destination, c.destinationSide,
            std::vector<uint16_t>(size_t(c.destinationSide * c.destinationSide)));
    ASSERT_TRUE(source->CopyRegionTo(*destination, c.whole ? nullptr : &c.region));
    const std::vector<uint16_t> s = MapSamples(*destination);
    const int32_t d = c.destinationSide;
    const int32_t top = c.whole ? 0 : c.region.top, left = c.whole ? 0 : c.region.left;
    // A region is a square whose side is right - left, taken from row top downwards. The third
    // field is 0 in each case and takes no part in the expected values.
    const int32_t side = c.whole ? n : c.region.right - c.region.left;
    // The step is in 1/256 of a sample and is rounded down. Side 8 drawn at 15 gives (2048 - 256)
    // / 14 = 128, half a sample; side 31 at 8 gives 7680 / 7 = 1097, so the last column lands just
    // short of the region's last sample.
    const int32_t step = ((side << 8) - 256) / (d - 1);
    for (int32_t y = 0; y < d; ++y) {
      for (int32_t x = 0; x < d; ++x) {
        // On a ramp the fixed-point blend is the ramp at the fixed-point position.
        const int32_t px = x * step, py = y * step;
        // The high bits pick the sample and the low 8 bits the fraction. With px = 128 the column
        // part is 0 + (1000 x 128 >> 8) = 500.
        const int32_t expected = 1000 * (left + (px >> 8)) + ((1000 * (px & 255)) >> 8) +
                                 10 * (top + (py >> 8)) + ((10 * (py & 255)) >> 8);
        EXPECT_NEAR(s[size_t(x + y * d)], expected, 1) << x << "," << y;
      }
    }
    EXPECT_EQ(s[0], ramp[size_t(left + top * n)]);
    EXPECT_FALSE(destination->GridIsStale());
  }
  // Regions that do not lie inside the map are refused and change nothing.
  const TerrainRegion bad[] = {{0, 0, 0, 0}, {0, -1, 0, 8}, {-1, 0, 0, 8}, {0, 20, 0, 40}, {25, 0, 0, 8}};
  auto destination = MakeField();
  const std::vector<uint16_t> keep(256, 4);
  GiveMap(*destination, 16, keep);
  for (const TerrainRegion& r : bad) {
    EXPECT_FALSE(source->CopyRegionTo(*destination, &r)) << r.top << "," << r.left << "," << r.right;
    EXPECT_EQ(MapSamples(*destination), keep);
  }
  // Source and destination may not be the same field, as the copy would read samples it had
  // already overwritten.
  EXPECT_FALSE(source->CopyRegionTo(*source, nullptr));
  // A destination map shared with a copy is made its own before it is written.
  auto sharer = MakeField();
  // CopyTo shares the block where CopyFrom makes a private one, so writing in place would also
  // change sharer.
  ASSERT_EQ(destination->CopyTo(sharer.get()), 0);
  ASSERT_TRUE(source->CopyRegionTo(*destination, nullptr));
  EXPECT_EQ(MapSamples(*sharer), keep);
}

// The previous format's map: big-endian N, low, an unused word, high, then N x N samples.
std::vector<uint8_t> LegacyBlock(int32_t n, int16_t low, int16_t high, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  // Writes the low 16 bits, high byte first. Negative values go out in two's complement: -1024
  // becomes FC 00.
  auto put = [&out](int32_t w) {
    out.push_back(uint8_t(uint16_t(w) >> 8));
    out.push_back(uint8_t(w));
  };
  put(n);
  put(low);
  put(0x5A5A);
  put(high);
  for (const int16_t s : samples) put(s);
  return out;
}

TEST_F(HeightMapCopies, ReadLegacyHeightsConvertsBothVariants) {
  // The values include both ends of the nominal range and some beyond it. In the plain case -2000
  // would give -31232 and is held at 0, while 1024 would give 65536, one more than 16 bits can
  // hold, and becomes 65535.
  const std::vector<int16_t> stored = {1023, -1024, 0, 1024, -2000, 500, -1, 2047, 1000};
  const struct {
    bool symmetric;
    int16_t low, high;
    std::vector<uint16_t> samples;
  } cases[] = {
      // plain: (s + 1024) x 32, 65535 from 1024 on
      {false, -1024, 1023, {65504, 0, 32768, 65535, 0, 48768, 32736, 65535, 64768}},
      // symmetric, g = (high - low) / 2048 = 1: t = s, then t x 64 inside 0..1023
      {true, -1024, 1024, {65472, 0, 0, 65535, 0, 32000, 0, 65535, 64000}},
  };
  for (const auto& c : cases) {
    auto field = MakeField(c.symmetric);
    C3dMatrix local;
    local.SetIdentity();
    // Different factors for x and z show whether each axis keeps its own scale.
    local.Scale(2.0, 1.0, 0.5);
    field->Transform().SetLocalMatrix(local);
    const std::vector<uint8_t> block = LegacyBlock(3, c.low, c.high, stored);
    ASSERT_EQ(field->ReadLegacyHeights(block.data(), block.size()), 0);
    EXPECT_EQ(field->Side(), 3);
    EXPECT_EQ(MapSamples(*field), c.samples);
    // The stored limits become fractions of 2048 steps, widened by 0.0001 at both ends so that
    // surfaces exactly at a limit are not cut away. A high of 1023 gives 2047 / 2048 + 0.0001.
    EXPECT_DOUBLE_EQ(field->ClipMax(), (c.high + 1024) / 2048.0 + 0.0001);
    EXPECT_DOUBLE_EQ(field->ClipMin(), (c.low + 1024) / 2048.0 - 0.0001);
    field->Transform().UpdateParams();
    // The origin scale shrinks the map by N = 3, so the object scale has to grow by the same
    // factor to keep the size: 2 x 3 = 6 in x and 0.5 x 3 = 1.5 in z.
    EXPECT_NEAR(field->Transform().ObjectParams().scale.x, 6.0, 1e-12) << "object scale times N";
    EXPECT_NEAR(field->Transform().ObjectParams().scale.z, 1.5, 1e-12);
    EXPECT_DOUBLE_EQ(field->Transform().OriginParams().scale.x, 1.0 / 3);
    EXPECT_DOUBLE_EQ(field->GetLocalBounds().max.x, 1.01);
  }
}

TEST_F(HeightMapCopies, ReadLegacyHeightsRefusesEveryTruncationAndBadSides) {
  auto field = MakeField();
  const std::vector<uint16_t> map = MakeTerrain(16, 4);
  GiveMap(*field, 16, map);
  const std::vector<uint8_t> block = LegacyBlock(4, -100, 100, std::vector<int16_t>(16, 7));
  // The full block is 8 bytes of header and 32 of samples. Each shorter length is tried, so cuts
  // inside the header and in the middle of a sample are both covered.
  for (size_t length = 0; length < block.size(); ++length) {
    EXPECT_EQ(field->ReadLegacyHeights(block.data(), length), 2) << length;
  }
  for (const int32_t n : {0, 1, 10001, 65535}) {
    const std::vector<uint8_t> bad = LegacyBlock(n, 0, 0, std::vector<int16_t>(16, 7));
    EXPECT_EQ(field->ReadLegacyHeights(bad.data(), bad.size()), 2) << n;
  }
  EXPECT_EQ(field->ReadLegacyHeights(nullptr, 100), 2);
  EXPECT_EQ(field->Side(), 16);
  EXPECT_EQ(MapSamples(*field), map);
  // The clip is unchanged too. Had the header's high of 100 been applied before the refusal, this
  // would be about 0.549.
  EXPECT_DOUBLE_EQ(field->ClipMax(), 1.00001);
}

}  // namespace
