/*
 * Blends pairs of keys through the shared height-map and colour-table interpolators and compares
 * the output block sample by sample with values worked out in the tests. Keys are filled by
 * MakeGrid or MakeTable, Blend packs two of them and a time into a CInterpArgs, and Samples or
 * Colours copies the result out of its block for comparison. Return code 0 means success and 2 a
 * refused grid. The share counts and block pointers matter as much as the numbers, since they tell
 * whether an output owns its data or shares a key's block.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CImVector.h"
#include "quorl/CSpoolMem.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CRasterLerps.h"
#include "scene/animation/CSharedSpool.h"

namespace {

using CSpoolKey = CValueKey<CSharedSpool>;

// Holds the CAppl and the static helpers. Handles are locals of the test bodies, so they let go of
// their blocks before the fixture destroys appl.
class RasterLerpTest : public ::testing::Test {
 protected:
  // A key at `time` holding a side x side grid whose sample (x, y) is sample(x, y).
  static void MakeGrid(CSpoolKey& key, double time, int side,
                       const std::function<uint16_t(int, int)>& sample) {
    key.time = time;
    std::vector<uint16_t> samples(size_t(side) * side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) samples[size_t(y) * side + x] = sample(x, y);
    // The bytes go in first because the grid size is kept in the block: on an empty handle
    // SetGridSize has nowhere to store it. A failed ASSERT here leaves only this helper, and the
    // calling test goes on.
    ASSERT_EQ(key.value.SetBytes(samples.data(), uint32_t(samples.size() * 2)), 0);
    key.value.SetGridSize(side);
  }

  static std::vector<uint16_t> Samples(const CSharedSpool& grid) {
    CHolder hold(grid.Block());
    // Two bytes make a sample, so a 128 x 128 grid reads back as 16384 entries whatever grid size
    // the block claims.
    std::vector<uint16_t> out(grid.Block()->Length() / 2);
    std::memcpy(out.data(), grid.Block()->Data(), out.size() * 2);
    return out;
  }

  static void MakeTable(CSpoolKey& key, double time, const std::vector<CImVector>& colours) {
    key.time = time;
    ASSERT_EQ(key.value.SetBytes(colours.data(), uint32_t(colours.size() * 4)), 0);
  }

  static std::vector<CImVector> Colours(const CSharedSpool& table) {
    CHolder hold(table.Block());
    std::vector<CImVector> out(table.Block()->Length() / 4);
    // Raw bytes are copied over the entries, which relies on a CImVector being exactly four bytes,
    // as MakeTable does when it writes them.
    std::memcpy(static_cast<void*>(out.data()), table.Block()->Data(), out.size() * 4);
    return out;
  }

  // k0 must exist, but k1 may be null, which stands for a first key with no successor. The
  // interpolator's own return code is passed on, so callers can also test for refusals.
  static int32_t Blend(CInterpolator* lerp, CSharedSpool& out, const CSpoolKey& k0, const CSpoolKey* k1,
                       double time) {
    CInterpArgs args;
    args.k0 = &k0;
    args.k1 = k1;
    args.time = time;
    return lerp->Interpolate(&out, args);
  }

  CAppl appl;
};

// Gives each sample of a 64 x 64 grid its own value, 0 to 4095, so a sample read from the wrong
// place shows up.
uint16_t Small(int x, int y) { return uint16_t(y * 64 + x); }
// Falls from 60000 at (0, 0) to 9454 at (127, 127), so it never wraps and stays above every value
// of a 64 x 64 Small grid.
uint16_t Large(int x, int y) { return uint16_t(60000 - y * 301 - x * 97); }

TEST_F(RasterLerpTest, GridsOfTwoSizesBlendOnTheLargerGrid) {
  CSpoolKey small, large;
  MakeGrid(small, 1.0, 64, Small);
  MakeGrid(large, 3.0, 128, Large);
  struct Case {
    double time;
    std::function<uint16_t(int, int)> expected;  // sample (x, y) of the 128 x 128 result
  } cases[] = {
      {2.0,
       [](int x, int y) {
         // Sample (5, 7) of the result: a = Small(2, 3) = 194, b = Large(5, 7) = 57408, and 194 +
         // (57214 >> 1) = 28801.
         const int a = Small(x / 2, y / 2), b = Large(x, y);
         return uint16_t(a + ((b - a) >> 1));  // half and half, rounded down
       }},
      {1.0, [](int x, int y) { return Small(x / 2, y / 2); }},  // the first grid, resampled
      {3.0, [](int x, int y) { return Large(x, y); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    CSharedSpool out;
    ASSERT_EQ(Blend(CHeightMapLerp::Shared(), out, small, &large, c.time), 0);
    ASSERT_EQ(out.GridSize(), 128);
    const std::vector<uint16_t> got = Samples(out);
    ASSERT_EQ(got.size(), 128u * 128u);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) ASSERT_EQ(got[size_t(y) * 128 + x], c.expected(x, y)) << x << "," << y;
    // Holds at the two end times as well: even where the result equals the second grid exactly,
    // the output has a block of its own.
    EXPECT_EQ(out.ShareCount(), 1u);
  }
  // The keys keep their own grids.
  EXPECT_EQ(Samples(small.value)[64 * 5 + 3], Small(3, 5));
  EXPECT_EQ(small.value.ShareCount(), 1u);
}

TEST_F(RasterLerpTest, ALargerFirstGridIsSampledDown) {
  CSpoolKey large, small;
  MakeGrid(large, 0.0, 128, Large);
  MakeGrid(small, 1.0, 64, Small);
  CSharedSpool out;
  ASSERT_EQ(Blend(CHeightMapLerp::Shared(), out, large, &small, 1.0), 0);
  ASSERT_EQ(out.GridSize(), 128);
  const std::vector<uint16_t> got = Samples(out);
  // At the second key's time the result is the small grid alone, but still on 128 x 128 samples.
  // Places 0 and 1 both read its sample 0, and 127 reads 63, so the last corner is Small(63, 63) =
  // 4095.
  for (int k : {0, 1, 63, 64, 127}) EXPECT_EQ(got[size_t(k) * 128 + k], Small(k / 2, k / 2));
}

// The difference between the two heights reaches 65535 in either direction, more than a signed
// 16-bit value can hold. Halfway down, 65535 - 32767.5 is floored to 32767, the same as halfway
// up; rounding the step towards zero would give 32768 instead.
TEST_F(RasterLerpTest, FullRangeHeightsDoNotOverflowTheBlend) {
  CSpoolKey low, high;
  MakeGrid(low, 0.0, 2, [](int, int) { return uint16_t(0); });
  MakeGrid(high, 1.0, 2, [](int, int) { return uint16_t(65535); });
  struct Case {
    double time;
    uint16_t up, down;
  } cases[] = {{1.0, 65535, 0}, {0.5, 32767, 32767}, {0.0, 0, 65535}};  // steps round down
  for (const Case& c : cases) {
    CSharedSpool out;
    ASSERT_EQ(Blend(CHeightMapLerp::Shared(), out, low, &high, c.time), 0);
    EXPECT_EQ(Samples(out)[3], c.up) << c.time;
    // Swapping the times makes the high grid the first key, so the same case now runs downwards.
    // They are put back below for the next case.
    high.time = 0.0;
    low.time = 1.0;
    ASSERT_EQ(Blend(CHeightMapLerp::Shared(), out, high, &low, c.time), 0);
    EXPECT_EQ(Samples(out)[3], c.down) << c.time;
    low.time = 0.0;
    high.time = 1.0;
  }
}

TEST_F(RasterLerpTest, WithoutASecondGridTheOutputSharesTheFirst) {
  CSpoolKey k0, k1;
  MakeGrid(k0, 0.0, 4, Small);
  k1.time = 1.0;
  // The second key holds the very block of the first, so there is nothing to blend between them.
  k1.value.ShareFrom(k0.value);
  CSharedSpool out;
  ASSERT_EQ(Blend(CHeightMapLerp::Shared(), out, k0, nullptr, 0.5), 0);
  EXPECT_EQ(out.Block(), k0.value.Block());
  ASSERT_EQ(Blend(CHeightMapLerp::Shared(), out, k0, &k1, 0.5), 0);
  EXPECT_EQ(out.Block(), k0.value.Block());
  EXPECT_EQ(k0.value.ShareCount(), 3u) << "two keys and the output";
}

TEST_F(RasterLerpTest, AGridThatDoesNotFitItsBlockIsRefused) {
  CSpoolKey good, bad;
  MakeGrid(good, 0.0, 4, Small);
  MakeGrid(bad, 1.0, 4, Large);
  // The block has 32 bytes, while a side of 5 needs 50. A side of 70000 means 4.9 billion samples,
  // a product that does not fit in 32 bits. The bad key is refused in either position.
  for (int32_t side : {5, 0, -1, 70000}) {
    bad.value.SetGridSize(side);
    CSharedSpool out;
    EXPECT_EQ(Blend(CHeightMapLerp::Shared(), out, good, &bad, 0.5), 2) << side;
    EXPECT_EQ(Blend(CHeightMapLerp::Shared(), out, bad, &good, 0.5), 2) << side;
  }
}

// Each colour channel moves on its own: 255 to 0 at half weight is 127.5, floored to 127. Alpha is
// not blended, so 7 and 9 survive even at the second key's time.
TEST_F(RasterLerpTest, ColourTablesBlendEntryByEntry) {
  CSpoolKey k0, k1;
  MakeTable(k0, 2.0, {CImVector(0, 100, 200, 7), CImVector(255, 255, 255, 9)});
  MakeTable(k1, 4.0, {CImVector(200, 100, 0, 1), CImVector(0, 0, 0, 1)});
  struct Case {
    double time;
    std::vector<CImVector> expected;
  } cases[] = {
      {3.0, {CImVector(100, 100, 100, 7), CImVector(127, 127, 127, 9)}},  // weight 128, floored
      {2.0, {CImVector(0, 100, 200, 7), CImVector(255, 255, 255, 9)}},
      {4.0, {CImVector(200, 100, 0, 7), CImVector(0, 0, 0, 9)}},  // alpha stays the first's
  };
  for (const Case& c : cases) {
    CSharedSpool out;
    ASSERT_EQ(Blend(CColorTableLerp::Shared(), out, k0, &k1, c.time), 0);
    EXPECT_EQ(Colours(out), c.expected) << c.time;
    // Unlike a height map without a second grid, a colour table is never shared here, not even at
    // the first key's time where the colours are equal.
    EXPECT_NE(out.Block(), k0.value.Block());
  }
}

TEST_F(RasterLerpTest, AShorterSecondTableBlendsOnlyTheEntriesBothHave) {
  CSpoolKey k0, k1, none;
  MakeTable(k0, 0.0, {CImVector(0, 0, 0), CImVector(10, 20, 30), CImVector(40, 50, 60)});
  MakeTable(k1, 1.0, {CImVector(255, 255, 255)});
  CSharedSpool out;
  ASSERT_EQ(Blend(CColorTableLerp::Shared(), out, k0, &k1, 1.0), 0);
  const std::vector<CImVector> expected = {CImVector(255, 255, 255), CImVector(10, 20, 30),
                                           CImVector(40, 50, 60)};
  EXPECT_EQ(Colours(out), expected);

  // No second key, or one without a table: a copy of the first.
  none.time = 1.0;
  // The casts give both list entries one type, without which the loop could not deduce its element
  // type.
  for (const CSpoolKey* second :
       {static_cast<const CSpoolKey*>(nullptr), static_cast<const CSpoolKey*>(&none)}) {
    ASSERT_EQ(Blend(CColorTableLerp::Shared(), out, k0, second, 0.5), 0);
    EXPECT_EQ(Colours(out), Colours(k0.value));
  }
  // No first table: nothing is written.
  ASSERT_EQ(Blend(CColorTableLerp::Shared(), out, none, &k0, 0.5), 0);
  // The call reports success all the same, and out still holds the copy the loop left in it.
  EXPECT_EQ(Colours(out), Colours(k0.value));
}

}  // namespace
