#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "materials/texture/TxtNoiseTables.h"
#include "materials/texture/TxtPatterns.h"

namespace {

using txt::H1;
using txt::H2;
using txt::H3;

TEST(TxtTables, PermutationHoldsEveryByteOnce) {
  std::set<int> seen(txt::kPermutation, txt::kPermutation + 256);
  EXPECT_EQ(seen.size(), 256u);
  // One value from each row of the table.
  const struct {
    int index, value;
  } spots[] = {{0, 144},   {31, 97},   {60, 0},    {95, 174},  {102, 255}, {127, 102}, {144, 167},
               {159, 145}, {177, 236}, {191, 158}, {200, 150}, {223, 190}, {241, 154}, {255, 178}};
  for (const auto& s : spots) EXPECT_EQ(txt::kPermutation[s.index], s.value) << s.index;
}

TEST(TxtTables, HashesFoldTheHighBitsBackIn) {
  // Worked by hand from the table: H1(i) = P[(P[i & 255] + (i >> 8)) & 255].
  const struct { int32_t i, h; } cases[] = {{0, 167}, {1, 154}, {-1, 236}, {256, 9}};
  for (const auto& c : cases) EXPECT_EQ(H1(c.i), c.h) << c.i;
  EXPECT_EQ(H2(0, 0), H1(0));
  EXPECT_EQ(H2(0, 1), txt::kPermutation[145]);
  EXPECT_EQ(H3(0, 0, 2), txt::kPermutation[(H2(0, 0) + 2) & 255]);
}

TEST(TxtPatterns, ValueNoisesHitTheHashesAtLatticePoints) {
  const int32_t pts[][3] = {{0, 0, 0}, {3, -2, 7}, {-5, 4, -1}, {300, -700, 12}};
  for (auto p : pts) {
    SCOPED_TRACE(p[0]);
    for (TxtPatternFn f : {ValueNoise, SmoothValueNoise}) {
      EXPECT_DOUBLE_EQ(f(p[0], p[1], p[2], 0), H1(p[0]) / 255.0);
      EXPECT_DOUBLE_EQ(f(p[0], p[1], p[2], 1), H2(p[0], p[1]) / 255.0);
      EXPECT_DOUBLE_EQ(f(p[0], p[1], p[2], 2), H3(p[0], p[1], p[2]) / 255.0);
      EXPECT_EQ(f(p[0], p[1], p[2], 3), 0.0);
    }
  }
}

TEST(TxtPatterns, LatticeAndHashLineUseTheFloor) {
  EXPECT_DOUBLE_EQ(SmoothValueNoise(0.5, 0, 0, 0), (167 + 154) / 2.0 / 255);
  // -0.5 lies between lattice points -1 and 0.
  EXPECT_DOUBLE_EQ(ValueNoise(-0.5, 0, 0, 0), (236 + 167) / 2.0 / 255);
  EXPECT_DOUBLE_EQ(ValueNoise(-0.25, 0, 0, 0), (236 + 0.75 * (167 - 236)) / 255);
  // So does the hash line: negative points look like positive ones.
  EXPECT_DOUBLE_EQ(txt::HashLine(-0.5), (236 + 167) / 2.0);
  EXPECT_DOUBLE_EQ(txt::HashLine(0.5), (167 + 154) / 2.0);
  // It passes through every lattice value and stays within them on either side of 0.
  for (double t : {-3.0, -2.0, -1.0, 0.0, 1.0, 2.0}) {
    const int32_t i = int32_t(t);
    EXPECT_DOUBLE_EQ(txt::HashLine(t), H1(i)) << t;
    EXPECT_NEAR(txt::HashLine(t - 1e-9), H1(i), 1e-6) << t;
    EXPECT_NEAR(txt::HashLine(t + 1e-9), H1(i), 1e-6) << t;
    const double mid = txt::HashLine(t + 0.5);
    EXPECT_GE(mid, std::min(H1(i), H1(i + 1))) << t;
    EXPECT_LE(mid, std::max(H1(i), H1(i + 1))) << t;
  }
}

TEST(TxtPatterns, PointValuesOfTheSimplePatterns) {
  const struct {
    int32_t kind;
    double x, y, z;
    int32_t dims;
    double expected;
  } cases[] = {
      {2, 1, 1, 0, 1, 1},
      {2, 4, 1, 0, 1, 0},
      {2, 1, 0, 0, 0, 1},
      {2, -1, 0, 0, 0, 0},
      {2, -4, 0, 0, 0, 1},
      {2, 1, 1, 4, 2, 1},
      {2, 1, 4, 4, 2, 0},
      {25, 0.6, 0.8, 0, 1, 1.0},
      {25, 2, 0, 0, 0, 1},
      {25, -0.3, 0, 0, 0, 0.3},
      {25, 0.3, 0.4, 1.2, 1, 0.5},
      {25, 0.2, 0.2, 0.1, 2, 0.3},
      {1, 0, 0, 0, 0, 0.5},
      {1, 0, 0, 0, 1, 0.25},
      {1, -M_PI / 2, 0, 0, 2, 0.25},
      {19, M_PI / 2, 0, 0, 0, 0.5},
      {19, M_PI, M_PI, 0, 1, 1},
      {19, -M_PI / 2, 0, 0, 0, 0.5},
      {3, 1, 0, 0, 0, 1},
      {3, 4, 0, 0, 0, 0},
      {4, 1, 0, 0, 0, 167 / 255.0},
      {13, 1, 0, 0, 0, 167 / 255.0},
      {5, 0, 0, 0, 1, 167 / 255.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(GetPatternFunction(c.kind)(c.x, c.y, c.z, c.dims), c.expected, 1e-9)
        << "kind " << c.kind << " at " << c.x << "," << c.y << "," << c.z << " dims " << c.dims;
  }
}

TEST(TxtPatterns, KindsAndRoutineIndices) {
  EXPECT_EQ(GetPatternFunction(0), nullptr);
  for (int32_t kind = 27; kind < 64; ++kind) EXPECT_EQ(TxtPatternIndex(kind), 5u) << kind;
  EXPECT_EQ(TxtPatternIndex(64 + 3), 3u);  // only six bits are read
  EXPECT_EQ(TxtPatternByIndex(27), nullptr);
  EXPECT_EQ(TxtPatternByIndex(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(GetPatternFunction(5), &ValueNoise);
  EXPECT_EQ(GetPatternFunction(26), GetPatternFunction(6));
}

TEST(TxtPatterns, DimensionCodeThree) {
  // Most kinds give 0; 15 gives 1, 18 the first hash, 24 follows z; the kinds without a
  // written result (7, 16, 23) give 0 as well.
  for (int32_t kind : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 20, 22, 23, 25, 26}) {
    EXPECT_EQ(GetPatternFunction(kind)(0.3, 1.7, -2.2, 3), 0.0) << kind;
  }
  EXPECT_DOUBLE_EQ(GetPatternFunction(15)(0.3, 1.7, -2.2, 3), 1.0);
  EXPECT_DOUBLE_EQ(GetPatternFunction(18)(0.3, 1.7, -2.2, 3), 167 / 255.0);
  EXPECT_DOUBLE_EQ(GetPatternFunction(24)(0.3, 1.7, -2.2, 3), 2 * (0.875 - 2.2 / 4));
  // Kinds 3, 13, 19 and 21 use their two- or three-dimensional formula.
  for (int32_t kind : {3, 13, 19, 21}) {
    EXPECT_EQ(GetPatternFunction(kind)(0.3, 1.7, -2.2, 3), GetPatternFunction(kind)(0.3, 1.7, -2.2, 2))
        << kind;
  }
}

TEST(TxtPatterns, EveryKindStaysFiniteAndInItsRange) {
  // A sweep over far and near, negative and positive points: nothing is NaN, the clamped kinds
  // stay in 0..1 and ripples never exceed 1.
  for (int32_t kind = 1; kind <= 26; ++kind) {
    const TxtPatternFn f = GetPatternFunction(kind);
    double lo = 1e9, hi = -1e9;
    for (int32_t dims = 0; dims <= 3; ++dims) {
      for (int i = 0; i < 400; ++i) {
        const double s = i % 2 ? 37.3 : 0.173;
        const double x = (i - 200) * s, y = (i * 7 % 400 - 200) * s * 0.9, z = (i * 13 % 400 - 200) * s * 1.1;
        const double v = f(x, y, z, dims);
        ASSERT_TRUE(std::isfinite(v)) << kind << " " << dims;
        if (kind == 24 && dims == 3) continue;  // follows z there
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    // Kinds 8 and 21 read the truncating hash line, which overshoots for negative coordinates
    // (a fraction below 0 has a smoothstep above 1); they are not limited.
    if (kind != 8 && kind != 21) {
      EXPECT_GE(lo, -1e-12) << kind;
      EXPECT_LE(hi, 1 + 1e-12) << kind;
    }
    EXPECT_LT(lo, hi) << "kind " << kind << " is flat";
  }
  // Far outside the 32-bit lattice the noises still answer a number.
  for (int32_t kind = 1; kind <= 26; ++kind)
    EXPECT_TRUE(std::isfinite(GetPatternFunction(kind)(3e12, -4e15, 1e300, 2))) << kind;
}

}  // namespace
