#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ostrum/COstrum.h"
#include "ostrum/OstrumTables.h"

namespace {

struct Moments {
  double mean, deviation, lo, hi;
};

Moments MomentsOf(const float* t) {
  double sum = 0, squares = 0, lo = t[0], hi = t[0];
  for (int i = 0; i < kOstrumTableSize; ++i) {
    sum += t[i];
    lo = std::fmin(lo, t[i]);
    hi = std::fmax(hi, t[i]);
  }
  const double mean = sum / kOstrumTableSize;
  for (int i = 0; i < kOstrumTableSize; ++i) squares += (t[i] - mean) * (t[i] - mean);
  return {mean, std::sqrt(squares / kOstrumTableSize), lo, hi};
}

TEST(OstrumTables, HashTableIsAPermutationOfAllBytes) {
  int seen[kOstrumTableSize] = {};
  for (int i = 0; i < kOstrumTableSize; ++i) ++seen[OstrumUiun()[i]];
  for (int v = 0; v < kOstrumTableSize; ++v) EXPECT_EQ(seen[v], 1) << "byte " << v;
  int fixedPoints = 0;
  for (int i = 0; i < kOstrumTableSize; ++i) fixedPoints += OstrumUiun()[i] == i;
  EXPECT_LT(fixedPoints, 8);  // shuffled, not the identity
}

// Each value table has the range and the spread its name promises: uniform values spread like
// 1/sqrt(12), the bell-shaped ones (mean of four draws) about half as wide.
TEST(OstrumTables, ValueTablesHaveTheirRangesAndShapes) {
  struct Case {
    const char* name;
    const float* table;
    double lo, hi, mean, deviation;
  } cases[] = {
      {"urun", OstrumUrun(), 0.0, 1.0, 0.5, 1.0 / std::sqrt(12.0)},
      {"urgn", OstrumUrgn(), 0.0, 1.0, 0.5, 0.5 / std::sqrt(12.0)},
      {"srgn", OstrumSrgn(), -1.0, 1.0, 0.0, 1.0 / std::sqrt(12.0)},
  };
  for (const Case& c : cases) {
    Moments m = MomentsOf(c.table);
    EXPECT_GE(m.lo, c.lo) << c.name;
    EXPECT_LT(m.hi, c.hi) << c.name;
    EXPECT_NEAR(m.mean, c.mean, 0.05 * (c.hi - c.lo)) << c.name;
    EXPECT_NEAR(m.deviation, c.deviation, 0.25 * c.deviation) << c.name;
  }
}

// Noise shading must match on every machine and across versions, so the kernel's tables hold fixed
// values. These were worked out once, outside the program, from the generator the tables are
// defined by (xorshift 13/17/5 from the seed, times 0x9E3779BB; a shuffle from the top, then 24-bit
// units; bells as the mean of four units; srgn = 2 bell - 1).
TEST(OstrumTables, TablesHoldTheirFixedValues) {
  const struct { int index, value; } hashes[] = {{0, 205}, {1, 153}, {2, 162}, {128, 223}, {255, 135}};
  for (const auto& h : hashes) EXPECT_EQ(OstrumUiun()[h.index], h.value) << h.index;
  const struct {
    int index;
    float urun, urgn, srgn;
  } values[] = {
      {0, 0x1.1291a6p-1f, 0x1.f11a62p-2f, 0x1.91204p-4f},
      {255, 0x1.a2f5p-3f, 0x1.68f234p-1f, -0x1.fb75f8p-2f},
  };
  for (const auto& v : values) {
    EXPECT_EQ(OstrumUrun()[v.index], v.urun) << v.index;
    EXPECT_EQ(OstrumUrgn()[v.index], v.urgn) << v.index;
    EXPECT_EQ(OstrumSrgn()[v.index], v.srgn) << v.index;
  }
}

TEST(OstrumTables, TablesAreTheFixedSeedsAndDependOnlyOnIt) {
  COstrumTables again = OstrumBuildTables(kOstrumTableSeed);
  EXPECT_EQ(std::memcmp(again.uiun, OstrumUiun(), sizeof again.uiun), 0);
  EXPECT_EQ(std::memcmp(again.urun, OstrumUrun(), sizeof again.urun), 0);
  EXPECT_EQ(std::memcmp(again.urgn, OstrumUrgn(), sizeof again.urgn), 0);
  EXPECT_EQ(std::memcmp(again.srgn, OstrumSrgn(), sizeof again.srgn), 0);

  COstrumTables other = OstrumBuildTables(kOstrumTableSeed + 1);
  EXPECT_NE(std::memcmp(other.uiun, OstrumUiun(), sizeof other.uiun), 0);
  EXPECT_NE(std::memcmp(other.urun, OstrumUrun(), sizeof other.urun), 0);
  // The four tables are drawn one after another, not copies of one stream.
  EXPECT_NE(std::memcmp(again.urgn, again.srgn, sizeof again.urgn), 0);
}

TEST(OstrumTables, LogarithmIsBaseTwo) {
  struct {
    double x, log2;
  } cases[] = {{1.0, 0.0}, {2.0, 1.0}, {0.5, -1.0}, {1024.0, 10.0}, {3.0, 1.584962500721156}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(OstrumLog2(c.x), c.log2) << c.x;
}

TEST(Ostrum, InitializeAcceptsOnlyModeOneAndTerminateStops) {
  COstrum::Terminate();
  struct {
    int32_t mode;
    bool accepted;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {0x7FFFFFFF, false}};
  for (auto c : cases) {
    COstrum::Terminate();
    int32_t result = COstrum::Initialize(c.mode);
    EXPECT_EQ(result == 0, c.accepted) << c.mode;
    EXPECT_EQ(COstrum::IsInitialized(), c.accepted) << c.mode;
  }
  EXPECT_EQ(COstrum::Initialize(1), 0);
  EXPECT_EQ(COstrum::Initialize(1), 0);  // twice is harmless
  COstrum::Terminate();
  EXPECT_FALSE(COstrum::IsInitialized());
}

}  // namespace
